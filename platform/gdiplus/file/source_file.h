// The source file a decoder reads: opened read-only, never written, owned for the decoder's
// lifetime so that Decode reads the same file that was checked at open time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gdiplus/gdiplus.h"

namespace gdiplus {

class SourceFile {
 public:
  SourceFile() = default;
  // Takes ownership of an open descriptor (tests and fuzz targets use an in-memory file).
  explicit SourceFile(int fd);
  ~SourceFile();
  SourceFile(SourceFile&& other) noexcept;
  SourceFile& operator=(SourceFile&& other) noexcept;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // Only regular files are accepted: a folder, a FIFO or a device is no image, and opening
  // a FIFO must not block waiting for a writer.
  static Status Open(const std::string& path, SourceFile& file);

  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }
  // The permission bits (st_mode & 07777) of the file that was opened, not of whatever the
  // path names by now.
  std::uint32_t permissions() const { return permissions_; }
  std::uint64_t position() const { return position_; }

  // Reads up to `length` bytes at the current position; returns the count read, short only at
  // the end of the file or on a read error.
  std::size_t Read(void* buffer, std::size_t length);
  // The same at `offset`, leaving the position alone: safe from several threads at once.
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const;
  // True when exactly `length` bytes were read.
  bool ReadExact(void* buffer, std::size_t length) { return Read(buffer, length) == length; }
  // Positions past the end are allowed; reads there return nothing.
  void Seek(std::uint64_t offset) { position_ = offset; }

  // A file of its own over `length` bytes at `offset` of this one (an entry of an icon): its
  // reads see that range only, offset 0 being its first byte. It holds a descriptor of its
  // own; fd() is -1 when none could be had.
  SourceFile Slice(std::uint64_t offset, std::uint64_t length) const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::uint32_t permissions_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t base_ = 0;  // where a slice starts in the file; reads stop at size_
  bool slice_ = false;
};

}  // namespace gdiplus
