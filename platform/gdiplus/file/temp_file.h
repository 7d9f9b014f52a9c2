// The file a save writes into: a hidden, uniquely named sibling of the output, so that the
// output itself is only ever replaced by a rename of a complete file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdiplus/file/byte_sink.h"

namespace gdiplus {

class TempFile final : public ByteSink {
 public:
  TempFile() = default;
  // Removes the file unless it was committed.
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Creates ".NAME.XXXXXX.tmp" beside `target`. The mode is the read and write bits of
  // `permissions` less the umask, which the kernel applies to O_CREAT. Returns an errno, 0 on
  // success.
  int Create(const std::string& target, std::uint32_t permissions = 0666);

  bool Write(const void* data, std::size_t size) override;
  bool Seek(std::uint64_t offset) override;
  std::uint64_t Position() const override { return position_; }
  std::uint64_t Size() const override { return size_; }
  bool Failed() const override { return error_ != 0; }

  // Flushes, syncs and closes the file, then renames it over `target`. Any failure removes
  // the temporary file and leaves `target` as it was. Returns an errno, 0 on success.
  int CommitAs(const std::string& target);

  // The first errno a write met, 0 if none.
  int error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  bool Flush();
  void Discard();

  int fd_ = -1;
  std::string path_;
  bool committed_ = false;
  int error_ = 0;
  std::vector<std::uint8_t> buffer_;  // bytes waiting to go to the file at bufferStart_
  std::uint64_t bufferStart_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace gdiplus
