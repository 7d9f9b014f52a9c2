#include "platform/gdiplus/decode/heif/avif_file_reader.h"

#include <new>
#include <vector>

namespace gdiplus {
namespace {

// The avifIO's data points back at the whole.
struct SourceFileIO {
  avifIO io;
  SourceFile* file;
  // What the last read returned: libavif keeps a range only until its next read.
  std::vector<std::uint8_t> buffer;
};
SourceFileIO* Self(avifIO* io) { return static_cast<SourceFileIO*>(io->data); }

void Destroy(avifIO* io) { delete Self(io); }

avifResult Read(avifIO* io, std::uint32_t readFlags, std::uint64_t offset, std::size_t size,
                avifROData* out) {
  if (readFlags != 0) return AVIF_RESULT_IO_ERROR;  // no flags are defined yet
  SourceFileIO* self = Self(io);
  const std::uint64_t fileSize = self->file->size();
  if (offset > fileSize) return AVIF_RESULT_IO_ERROR;
  // A range past the end gives what there is, as libavif expects.
  if (size > fileSize - offset) size = static_cast<std::size_t>(fileSize - offset);
  try {
    self->buffer.resize(size);
  } catch (const std::bad_alloc&) {
    return AVIF_RESULT_OUT_OF_MEMORY;
  }
  if (self->file->ReadAt(offset, self->buffer.data(), size) != size) {
    return AVIF_RESULT_IO_ERROR;
  }
  out->data = self->buffer.data();
  out->size = size;
  return AVIF_RESULT_OK;
}

}  // namespace

avifIO* NewSourceFileAvifIO(SourceFile& file) {
  auto* self = new (std::nothrow) SourceFileIO{};
  if (self == nullptr) return nullptr;
  self->io.destroy = Destroy;
  self->io.read = Read;
  self->io.write = nullptr;
  self->io.sizeHint = file.size();
  self->io.persistent = AVIF_FALSE;
  self->io.data = self;
  self->file = &file;
  return &self->io;
}

}  // namespace gdiplus
