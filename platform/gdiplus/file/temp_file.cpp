#include "platform/gdiplus/file/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>

namespace gdiplus {
namespace {

// Encoders hand over anything from single bytes (giflib) to whole strips; collecting them
// keeps the number of system calls down.
constexpr std::size_t kBufferBytes = 256 * 1024;

constexpr int kNameAttempts = 100;
constexpr char kTempSuffix[] = ".tmp";
constexpr int kRandomChars = 6;
// "." + name + "." + XXXXXX + ".tmp" must still be a legal file name.
constexpr std::size_t kNameOverhead = 1 + 1 + kRandomChars + sizeof(kTempSuffix) - 1;
constexpr std::size_t kMaxNameBytes = NAME_MAX;

std::atomic<bool> namedFilesOnly{false};

// An unnamed file is given its name through its /proc/self/fd link: linkat's AT_EMPTY_PATH,
// the other way, needs a capability the program does not have.
constexpr char kOwnFds[] = "/proc/self/fd/";

// The errors by which open says it cannot make an unnamed file there: the file system has
// none (EOPNOTSUPP), or the kernel does not know O_TMPFILE (EISDIR, EINVAL).
bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

std::string RandomChars() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
  std::string chars(kRandomChars, ' ');
  for (char& c : chars) c = kAlphabet[pick(generator)];
  return chars;
}

// ".NAME.XXXXXX.tmp" in the folder (which ends in a slash, or is empty for the current one).
std::string HiddenName(const std::string& folder, const std::string& name) {
  return folder + "." + name + "." + RandomChars() + kTempSuffix;
}

// Writes all of it at `offset`, riding out short writes and signals.
int WriteAllAt(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t written = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    data += written;
    size -= static_cast<std::size_t>(written);
    offset += static_cast<std::uint64_t>(written);
  }
  return 0;
}

}  // namespace

TempFile::~TempFile() {
  if (!committed_) Discard();
}

void TempFile::UseNamedFilesForTesting(bool named) { namedFilesOnly.store(named); }

int TempFile::Create(const std::string& target, std::uint32_t permissions) {
  const auto mode = static_cast<mode_t>(permissions & 0666);
  const std::size_t slash = target.rfind('/');
  folder_ = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  name_ = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name_.empty()) return EISDIR;
  // A long output name would make the temporary one too long; cutting it keeps it unique
  // enough because of the random part, and the bytes need not be valid text.
  if (name_.size() > kMaxNameBytes - kNameOverhead) name_.resize(kMaxNameBytes - kNameOverhead);

  if (!namedFilesOnly.load() && ::access(kOwnFds, X_OK) == 0) {
    const std::string folder = folder_.empty() ? "." : folder_;
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
      fd_ = fd;
      buffer_.reserve(kBufferBytes);
      return 0;
    }
    if (!NoUnnamedFiles(errno)) return errno;
  }
  return CreateNamed(mode);
}

int TempFile::CreateNamed(mode_t mode) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string candidate = HiddenName(folder_, name_);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      fd_ = fd;
      path_ = std::move(candidate);
      buffer_.reserve(kBufferBytes);
      return 0;
    }
    if (errno != EEXIST && errno != EINTR) return errno;
  }
  return EEXIST;
}

bool TempFile::Flush() {
  if (error_ != 0) return false;
  if (!buffer_.empty()) {
    error_ = WriteAllAt(fd_, buffer_.data(), buffer_.size(), bufferStart_);
    bufferStart_ += buffer_.size();
    buffer_.clear();
  }
  return error_ == 0;
}

bool TempFile::Write(const void* data, std::size_t size) {
  if (error_ != 0 || fd_ < 0) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (position_ != bufferStart_ + buffer_.size()) {
    if (!Flush()) return false;
    bufferStart_ = position_;
  }
  if (buffer_.size() + size > kBufferBytes) {
    if (!Flush()) return false;
    if (size >= kBufferBytes) {
      error_ = WriteAllAt(fd_, bytes, size, position_);
      if (error_ != 0) return false;
      position_ += size;
      bufferStart_ = position_;
      size_ = std::max(size_, position_);
      return true;
    }
  }
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  position_ += size;
  size_ = std::max(size_, position_);
  return true;
}

bool TempFile::Seek(std::uint64_t offset) {
  if (error_ != 0) return false;
  position_ = offset;
  return true;
}

int TempFile::CommitAs(const std::string& target) {
  if (fd_ < 0) return EBADF;
  if (!Flush()) {
    const int error = error_;
    Discard();
    return error;
  }
  // The data must be on disk before the file gets the output's name: otherwise a crash right
  // after could leave an empty file where the old output was.
  if (::fsync(fd_) != 0) {
    const int error = errno;
    Discard();
    return error;
  }
  if (path_.empty()) {
    bool linkedAsTarget = false;
    if (const int error = LinkUnnamed(target, linkedAsTarget); error != 0) {
      Discard();
      return error;
    }
    if (linkedAsTarget) {
      const int fd = fd_;
      fd_ = -1;
      if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(target.c_str());  // ours: nothing stood there before
        return error;
      }
      committed_ = true;
      return 0;
    }
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int error = errno;
    Discard();
    return error;
  }
  if (std::rename(path_.c_str(), target.c_str()) != 0) {
    const int error = errno;
    Discard();
    return error;
  }
  committed_ = true;
  return 0;
}

// Links the unnamed file to `target` when nothing stands there (linkat never replaces), else
// to a hidden name beside it, kept in path_ for the rename. Returns an errno, 0 on success.
int TempFile::LinkUnnamed(const std::string& target, bool& linkedAsTarget) {
  const std::string self = kOwnFds + std::to_string(fd_);
  linkedAsTarget =
      ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
  if (linkedAsTarget) return 0;
  if (errno != EEXIST) return errno;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string candidate = HiddenName(folder_, name_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      path_ = std::move(candidate);
      return 0;
    }
    if (errno != EEXIST && errno != EINTR) return errno;
  }
  return EEXIST;
}

void TempFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!path_.empty()) {
    ::unlink(path_.c_str());
    path_.clear();
  }
}

}  // namespace gdiplus
