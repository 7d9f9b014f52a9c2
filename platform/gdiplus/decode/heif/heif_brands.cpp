#include "platform/gdiplus/decode/heif/heif_brands.h"

#include <algorithm>
#include <cstring>

#include "platform/gdiplus/byte_order.h"

namespace gdiplus {
namespace {

// Enough for the major brand, the minor version and a dozen compatible brands.
constexpr std::size_t kFtypBytes = 64;

bool Is(const unsigned char* brand, const char* name) { return std::memcmp(brand, name, 4) == 0; }

bool IsAvifBrand(const unsigned char* brand) { return Is(brand, "avif") || Is(brand, "avis"); }

bool IsCodecNeutral(const unsigned char* brand) {
  return Is(brand, "mif1") || Is(brand, "msf1") || Is(brand, "miaf");
}

}  // namespace

bool IsAvifFile(SourceFile& file) {
  unsigned char head[kFtypBytes] = {};
  file.Seek(0);
  const std::size_t got = file.Read(head, sizeof head);
  file.Seek(0);
  if (got < 16 || std::memcmp(head + 4, "ftyp", 4) != 0) return false;
  const unsigned char* major = head + 8;
  if (IsAvifBrand(major)) return true;
  if (!IsCodecNeutral(major)) return false;
  const std::size_t end = std::min<std::size_t>(got, U32BigEndian(head));
  for (std::size_t at = 16; at + 4 <= end; at += 4) {
    if (IsAvifBrand(head + at)) return true;
  }
  return false;
}

}  // namespace gdiplus
