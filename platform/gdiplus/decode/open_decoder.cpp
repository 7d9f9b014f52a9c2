#include <cstring>
#include <utility>

#include "platform/gdiplus/decode/decoders.h"

namespace gdiplus {
namespace {

struct Signature {
  const char* bytes;
  std::size_t length;
  Status (*open)(SourceFile, std::unique_ptr<Decoder>&);
};

// The longest signature decides how much is read up front.
constexpr std::size_t kSniffBytes = 8;

const Signature kSignatures[] = {
    {"\x89PNG\r\n\x1a\n", 8, OpenPngDecoder},
    {"\xFF\xD8\xFF", 3, OpenJpegDecoder},
    {"GIF87a", 6, OpenGifDecoder},
    {"GIF89a", 6, OpenGifDecoder},
    {"II*\0", 4, OpenTiffDecoder},
    {"MM\0*", 4, OpenTiffDecoder},
    {"II+\0", 4, OpenTiffDecoder},  // BigTIFF
    {"MM\0+", 4, OpenTiffDecoder},
    {"BM", 2, OpenBmpDecoder},
    {"\0\0\1\0", 4, OpenIcoDecoder},  // reserved 0, type 1 (icon)
};

}  // namespace

Status OpenDecoderForFile(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  decoder.reset();
  unsigned char head[kSniffBytes] = {};
  file.Seek(0);
  std::size_t got = file.Read(head, sizeof head);
  file.Seek(0);
  for (const Signature& signature : kSignatures) {
    if (got >= signature.length && std::memcmp(head, signature.bytes, signature.length) == 0) {
      Status status = signature.open(std::move(file), decoder);
      if (status != Ok) decoder.reset();
      return status;
    }
  }
  return UnknownImageFormat;
}

Status OpenDecoder(const std::string& path, std::unique_ptr<Decoder>& decoder) {
  std::uint32_t permissions = 0;
  return OpenDecoder(path, decoder, permissions);
}

Status OpenDecoder(const std::string& path, std::unique_ptr<Decoder>& decoder,
                   std::uint32_t& permissions) {
  decoder.reset();
  SourceFile file;
  Status status = SourceFile::Open(path, file);
  if (status != Ok) return status;
  permissions = file.permissions();
  return OpenDecoderForFile(std::move(file), decoder);
}

}  // namespace gdiplus
