#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gdiplus/byte_order.h"
#include "platform/gdiplus/decode/decoders.h"

namespace gdiplus {
namespace {

using Opener = Status (*)(SourceFile, std::unique_ptr<Decoder>&);

struct Signature {
  const char* bytes;
  std::size_t length;
  Opener open;
};

// Enough for every signature below and for an ISO-BMFF `ftyp` box's first compatible brands.
constexpr std::size_t kSniffBytes = 64;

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
    {"\0\0\1\0", 4, OpenIcoDecoder},                   // reserved 0, type 1 (icon)
    {"\xFF\x0A", 2, OpenJxlDecoder},                   // a bare JPEG XL codestream
    {"\0\0\0\x0CJXL \r\n\x87\n", 12, OpenJxlDecoder},  // the JPEG XL container
    {"\0\0\0\x0CjP  \r\n\x87\n", 12, OpenJp2Decoder},  // JPEG 2000's signature box
    {"\xFF\x4F\xFF\x51", 4, OpenJ2kDecoder},           // SOC, SIZ: a bare codestream
};

bool StartsWith(const unsigned char* head, std::size_t got, std::size_t at, const char* bytes,
                std::size_t length) {
  return got >= at + length && std::memcmp(head + at, bytes, length) == 0;
}

// RIFF's size, then its form type.
bool IsWebp(const unsigned char* head, std::size_t got) {
  return StartsWith(head, got, 0, "RIFF", 4) && StartsWith(head, got, 8, "WEBP", 4);
}

// An ISO-BMFF file opens with its `ftyp` box: a major brand and a list of compatible ones. Any
// of them naming a HEIF still image or sequence (HEVC, AVIF, or the brand-neutral mif1/msf1)
// makes it ours to try.
bool IsHeif(const unsigned char* head, std::size_t got) {
  if (!StartsWith(head, got, 4, "ftyp", 4)) return false;
  static const char* const kBrands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis",
                                        "hevm", "hevs", "mif1", "msf1", "avif", "avis"};
  const std::size_t boxSize = U32BigEndian(head);
  const std::size_t end = std::min(got, boxSize);
  for (std::size_t at = 8; at + 4 <= end; at += 4) {
    if (at == 12) continue;  // the minor version, not a brand
    for (const char* brand : kBrands) {
      if (std::memcmp(head + at, brand, 4) == 0) return true;
    }
  }
  return false;
}

Opener PickOpener(const unsigned char* head, std::size_t got) {
  for (const Signature& signature : kSignatures) {
    if (StartsWith(head, got, 0, signature.bytes, signature.length)) return signature.open;
  }
  if (IsWebp(head, got)) return OpenWebpDecoder;
  if (IsHeif(head, got)) return OpenHeifDecoder;
  if (MayBeSvg(head, got)) return OpenSvgDecoder;
  return nullptr;
}

}  // namespace

Status OpenDecoderForFile(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  decoder.reset();
  unsigned char head[kSniffBytes] = {};
  file.Seek(0);
  std::size_t got = file.Read(head, sizeof head);
  file.Seek(0);
  const Opener open = PickOpener(head, got);
  if (open == nullptr) return UnknownImageFormat;
  Status status = open(std::move(file), decoder);
  if (status != Ok) decoder.reset();
  return status;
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
