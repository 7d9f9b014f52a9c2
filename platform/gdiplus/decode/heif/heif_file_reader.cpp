#include "platform/gdiplus/decode/heif/heif_file_reader.h"

#include <cstdint>

namespace gdiplus {
namespace {

SourceFile& FileOf(void* userdata) { return *static_cast<SourceFile*>(userdata); }

std::int64_t Position(void* userdata) {
  return static_cast<std::int64_t>(FileOf(userdata).position());
}

// libheif asks for ranges it has checked against the size below; a short read is an error.
int Read(void* data, std::size_t size, void* userdata) {
  return FileOf(userdata).ReadExact(data, size) ? 0 : -1;
}

int Seek(std::int64_t position, void* userdata) {
  if (position < 0) return -1;
  FileOf(userdata).Seek(static_cast<std::uint64_t>(position));
  return 0;
}

// The file does not grow while we read it.
heif_reader_grow_status WaitForFileSize(std::int64_t targetSize, void* userdata) {
  if (targetSize < 0) return heif_reader_grow_status_size_beyond_eof;
  return static_cast<std::uint64_t>(targetSize) <= FileOf(userdata).size()
             ? heif_reader_grow_status_size_reached
             : heif_reader_grow_status_size_beyond_eof;
}

const heif_reader kReader = {1, Position, Read, Seek, WaitForFileSize};

}  // namespace

const heif_reader& SourceFileHeifReader() { return kReader; }

}  // namespace gdiplus
