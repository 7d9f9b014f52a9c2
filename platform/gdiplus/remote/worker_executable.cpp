#include "platform/gdiplus/remote/worker_executable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <mutex>

#include "platform/gdiplus/remote/remote_testing.h"

namespace gdiplus::remote {
namespace {

constexpr const char* kName = "velmora-decoder";

std::mutex testMutex;
std::string testExecutable;  // guarded by testMutex

std::string BesideProgram() {
  char self[PATH_MAX];
  const ssize_t got = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (got <= 0) return {};
  std::string path(self, static_cast<std::size_t>(got));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1) + kName;
}

// Group-writable is allowed: with Debian's user private groups (umask 002) a user's own
// files are, and the group is theirs alone.
bool OwnedHere(const struct stat& st) {
  return (st.st_uid == 0 || st.st_uid == ::geteuid()) && (st.st_mode & S_IWOTH) == 0;
}

}  // namespace

bool TrustedExecutable(const std::string& path) {
  struct stat file {};
  if (path.empty() || path[0] != '/' || ::stat(path.c_str(), &file) != 0 ||
      !S_ISREG(file.st_mode) || !OwnedHere(file) || ::access(path.c_str(), X_OK) != 0) {
    return false;
  }
  // Every folder on the way, since whoever may rename one may put anything below it; a sticky
  // folder (/tmp) lets nobody rename what is not theirs.
  for (std::size_t slash = path.rfind('/'); slash != std::string::npos;
       slash = slash == 0 ? std::string::npos : path.rfind('/', slash - 1)) {
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return false;
    if (!OwnedHere(st) && (st.st_mode & S_ISVTX) == 0) return false;
  }
  return true;
}

std::vector<std::string> WorkerExecutables() {
  {
    const std::lock_guard lock(testMutex);
    if (!testExecutable.empty()) return {testExecutable};
  }
  std::vector<std::string> places;
  if (std::string beside = BesideProgram(); !beside.empty()) places.push_back(beside);
  places.push_back(VELMORA_WORKER_INSTALLED);
  places.push_back(VELMORA_WORKER_BUILT);
  return places;
}

void testing::UseWorkerExecutable(const std::string& path) {
  const std::lock_guard lock(testMutex);
  testExecutable = path;
}

}  // namespace gdiplus::remote
