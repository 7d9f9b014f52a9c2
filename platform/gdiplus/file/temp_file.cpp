#include "platform/gdiplus/file/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

std::string RandomChars() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
  std::string chars(kRandomChars, ' ');
  for (char& c : chars) c = kAlphabet[pick(generator)];
  return chars;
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

int TempFile::Create(const std::string& target, std::uint32_t permissions) {
  const auto mode = static_cast<mode_t>(permissions & 0666);
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty()) return EISDIR;
  // A long output name would make the temporary one too long; cutting it keeps it unique
  // enough because of the random part, and the bytes need not be valid text.
  if (name.size() > kMaxNameBytes - kNameOverhead) name.resize(kMaxNameBytes - kNameOverhead);

  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string candidate = folder + "." + name + "." + RandomChars() + kTempSuffix;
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
  // The data must be on disk before the rename makes it the output: otherwise a crash right
  // after could leave an empty file where the old output was.
  if (::fsync(fd_) != 0) {
    const int error = errno;
    Discard();
    return error;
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
