#include "platform/gdiplus/decode/image_format.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/gdiplus/byte_order.h"

namespace gdiplus {
namespace {

struct Signature {
  const char* bytes;
  std::size_t length;
  ImageFormat format;
};

const Signature kSignatures[] = {
    {"\x89PNG\r\n\x1a\n", 8, ImageFormat::Png},
    {"\xFF\xD8\xFF", 3, ImageFormat::Jpeg},
    {"GIF87a", 6, ImageFormat::Gif},
    {"GIF89a", 6, ImageFormat::Gif},
    {"II*\0", 4, ImageFormat::Tiff},
    {"MM\0*", 4, ImageFormat::Tiff},
    {"II+\0", 4, ImageFormat::Tiff},  // BigTIFF
    {"MM\0+", 4, ImageFormat::Tiff},
    {"BM", 2, ImageFormat::Bmp},
    {"\0\0\1\0", 4, ImageFormat::Ico},                         // reserved 0, type 1 (icon)
    {"\xFF\x0A", 2, ImageFormat::JpegXl},                      // a bare JPEG XL codestream
    {"\0\0\0\x0CJXL \r\n\x87\n", 12, ImageFormat::JpegXl},     // the JPEG XL container
    {"\0\0\0\x0CjP  \r\n\x87\n", 12, ImageFormat::Jpeg2000},   // JPEG 2000's signature box
    {"\xFF\x4F\xFF\x51", 4, ImageFormat::Jpeg2000Codestream},  // SOC, SIZ
};

// The brands of a HEIF still image or sequence: HEVC ones, AVIF ones, and the codec-neutral
// ones, which say nothing of the codec (for those the other brands decide).
const char* const kHevcBrands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs"};
const char* const kAvifBrands[] = {"avif", "avis"};
const char* const kNeutralBrands[] = {"mif1", "msf1", "miaf"};

template <std::size_t N>
bool IsOneOf(const unsigned char* brand, const char* const (&brands)[N]) {
  return std::any_of(std::begin(brands), std::end(brands),
                     [&](const char* name) { return std::memcmp(brand, name, 4) == 0; });
}

bool StartsWith(const unsigned char* head, std::size_t got, std::size_t at, const char* bytes,
                std::size_t length) {
  return got >= at + length && std::memcmp(head + at, bytes, length) == 0;
}

// RIFF's size, then its form type.
bool IsWebp(const unsigned char* head, std::size_t got) {
  return StartsWith(head, got, 0, "RIFF", 4) && StartsWith(head, got, 8, "WEBP", 4);
}

// An ISO-BMFF file opens with its `ftyp` box: a major brand, a minor version and a list of
// compatible brands. Any brand naming a HEIF still image or sequence (HEVC, AVIF, mif1, msf1)
// makes it HEIF; it is AVIF when the major brand is an AVIF one, or names no codec while an
// AVIF brand is among the compatible ones.
ImageFormat HeifFormat(const unsigned char* head, std::size_t got) {
  if (!StartsWith(head, got, 4, "ftyp", 4)) return ImageFormat::Unknown;
  const std::size_t end = std::min<std::size_t>(got, U32BigEndian(head));
  bool heif = false;
  bool avifCompatible = false;
  for (std::size_t at = 8; at + 4 <= end; at += 4) {
    if (at == 12) continue;  // the minor version, not a brand
    const unsigned char* brand = head + at;
    // miaf alone makes no file HEIF: it is a profile of the others.
    heif = heif || IsOneOf(brand, kHevcBrands) || IsOneOf(brand, kAvifBrands) ||
           (IsOneOf(brand, kNeutralBrands) && std::memcmp(brand, "miaf", 4) != 0);
    if (at >= 16 && IsOneOf(brand, kAvifBrands)) avifCompatible = true;
  }
  if (!heif) return ImageFormat::Unknown;
  const unsigned char* major = head + 8;
  const bool avif = got >= 16 && (IsOneOf(major, kAvifBrands) ||
                                  (IsOneOf(major, kNeutralBrands) && avifCompatible));
  return avif ? ImageFormat::Avif : ImageFormat::Heic;
}

// Gzip (an SVGZ's), or text whose first character after a UTF-8 byte-order mark and spaces is
// `<`: an XML document, which may be SVG.
bool MayBeSvg(const unsigned char* head, std::size_t got) {
  if (StartsWith(head, got, 0, "\x1F\x8B", 2)) return true;
  std::size_t at = StartsWith(head, got, 0, "\xEF\xBB\xBF", 3) ? 3 : 0;
  for (; at < got; ++at) {
    const unsigned char c = head[at];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return c == '<';
  }
  return false;
}

}  // namespace

ImageFormat SniffFormat(const unsigned char* head, std::size_t got) {
  for (const Signature& signature : kSignatures) {
    if (StartsWith(head, got, 0, signature.bytes, signature.length)) return signature.format;
  }
  if (IsWebp(head, got)) return ImageFormat::Webp;
  if (const ImageFormat heif = HeifFormat(head, got); heif != ImageFormat::Unknown) return heif;
  return MayBeSvg(head, got) ? ImageFormat::Svg : ImageFormat::Unknown;
}

}  // namespace gdiplus
