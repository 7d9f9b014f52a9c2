#include "platform/gdiplus/remote/worker_executable.h"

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

}  // namespace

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
