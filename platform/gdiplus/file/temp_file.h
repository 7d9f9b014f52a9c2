// The file a save writes into: an unnamed file in the output's folder (O_TMPFILE), which gets
// a name only once it is complete, so a save cut short (killed, a power cut) leaves nothing.
// Where the file system has no unnamed files (FAT, exFAT, some network shares) it is a hidden,
// uniquely named sibling of the output instead. Either way the output itself is only ever
// replaced by a rename of a complete file.
#pragma once

#include <sys/types.h>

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

  // Creates the unnamed file in `target`'s folder, or else ".NAME.XXXXXX.tmp" beside it. The
  // mode is the read and write bits of `permissions` less the umask, as for any new file: the
  // kernel applies the umask to both. Returns an errno, 0 on success.
  int Create(const std::string& target, std::uint32_t permissions = 0666);

  bool Write(const void* data, std::size_t size) override;
  bool Seek(std::uint64_t offset) override;
  std::uint64_t Position() const override { return position_; }
  std::uint64_t Size() const override { return size_; }
  bool Failed() const override { return error_ != 0; }

  // Flushes and syncs the file and gives it the name `target`: an unnamed file is linked to
  // it when nothing stands there, else to a hidden name that is then renamed over it; a named
  // one is closed and renamed over it. Any failure removes the file and leaves `target` as it
  // was. Returns an errno, 0 on success.
  int CommitAs(const std::string& target);

  // The first errno a write met, 0 if none.
  int error() const { return error_; }
  // Whether the file has no name until committed.
  bool unnamed() const { return fd_ >= 0 && path_.empty(); }

  // While set, every file is a named one, as on a file system without unnamed files.
  static void UseNamedFilesForTesting(bool named);

 private:
  bool Flush();
  int CreateNamed(mode_t mode);
  int LinkUnnamed(const std::string& target, bool& linkedAsTarget);
  void Discard();

  int fd_ = -1;
  std::string path_;  // the temporary name; empty for an unnamed file
  std::string folder_;
  std::string name_;
  bool committed_ = false;
  int error_ = 0;
  std::vector<std::uint8_t> buffer_;  // bytes waiting to go to the file at bufferStart_
  std::uint64_t bufferStart_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace gdiplus
