/*
 * Reads use pread with an explicit offset, so the read position lives in the object and the
 * descriptor's own offset plays no part. Read passes its position to ReadAt, which bounds and
 * shifts the offset for a slice, then loops over pread. Each descriptor has one owner, whose
 * destructor closes it.
 */
#include "platform/gdiplus/file/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/gdiplus/file/errno_status.h"

namespace gdiplus {

SourceFile::SourceFile(int fd) : fd_(fd) {
  struct stat st {};
  // If fstat fails the descriptor is still owned, with size and permissions left at 0.
  if (fd_ >= 0 && fstat(fd_, &st) == 0) {
    size_ = static_cast<std::uint64_t>(st.st_size);
    permissions_ = st.st_mode & 07777;
  }
}

SourceFile::~SourceFile() {
  if (fd_ >= 0) close(fd_);
}

SourceFile::SourceFile(SourceFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(std::exchange(other.size_, 0)),
      permissions_(std::exchange(other.permissions_, 0)),
      position_(std::exchange(other.position_, 0)),
      base_(std::exchange(other.base_, 0)),
      slice_(std::exchange(other.slice_, false)) {}

SourceFile& SourceFile::operator=(SourceFile&& other) noexcept {
  if (this != &other) {
    // Without the self check above, this would close the very descriptor about to be taken over.
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
    permissions_ = std::exchange(other.permissions_, 0);
    position_ = std::exchange(other.position_, 0);
    base_ = std::exchange(other.base_, 0);
    slice_ = std::exchange(other.slice_, false);
  }
  return *this;
}

Status SourceFile::Open(const std::string& path, SourceFile& file) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return StatusFromErrno(errno);
  struct stat st {};
  // The type is checked on the open descriptor, so a path renamed meanwhile cannot change the
  // answer.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return FileNotFound;
  }
  // Regular files ignore O_NONBLOCK, but clear it so reads behave the ordinary way.
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // The one fstat of a load: size and permission bits come from it.
  SourceFile opened;
  opened.fd_ = fd;
  opened.size_ = static_cast<std::uint64_t>(st.st_size);
  opened.permissions_ = st.st_mode & 07777;
  // The caller's file is replaced only here; a failed Open leaves it as it was.
  file = std::move(opened);
  return Ok;
}

std::size_t SourceFile::Read(void* buffer, std::size_t length) {
  const std::size_t done = ReadAt(position_, buffer, length);
  position_ += done;
  return done;
}

SourceFile SourceFile::Slice(std::uint64_t offset, std::uint64_t length) const {
  SourceFile slice;
  slice.fd_ = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  // A slice (30, 40) of a slice (100, 50) gets base 130 and size min(40, 50 - 30) = 20.
  slice.base_ = base_ + offset;
  // A slice of a slice stays inside its parent's range.
  slice.size_ = !slice_ ? length : offset >= size_ ? 0 : std::min(length, size_ - offset);
  slice.slice_ = true;
  slice.permissions_ = permissions_;
  return slice;
}

std::size_t SourceFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const {
  if (slice_) {
    if (offset >= size_) return 0;
    // Subtracting avoids the overflow that offset + length could have.
    if (length > size_ - offset) length = static_cast<std::size_t>(size_ - offset);
    offset += base_;
  }
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace gdiplus
