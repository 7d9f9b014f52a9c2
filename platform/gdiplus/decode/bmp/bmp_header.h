// The BMP file and info headers, read with a bounds check on every field. Accepts the core
// (12-byte), info (40), V2/V3 (52, 56), OS/2 2.x (64), V4 (108) and V5 (124) headers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gdiplus/file/source_file.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/resolution.h"

namespace gdiplus {

enum class BmpEncoding { kIndexed, kRle8, kRle4, kBitfields, kBgr24 };

struct BmpLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool topDown = false;
  std::uint16_t bitCount = 0;
  BmpEncoding encoding = BmpEncoding::kIndexed;
  // Red, green, blue, alpha masks for kBitfields; alpha 0 means opaque.
  std::array<std::uint32_t, 4> masks{};
  // RGB triples; an index beyond the table shows black.
  std::vector<std::array<std::uint8_t, 3>> palette;
  std::uint64_t pixelOffset = 0;
  std::size_t rowBytes = 0;  // stored row length, padded to 4 bytes (not used by RLE)
  float dpiX = kDefaultDpi;
  float dpiY = kDefaultDpi;
};

// UnknownImageFormat for a header we do not understand, OutOfMemory beyond limits.h.
Status ReadBmpHeader(SourceFile& file, BmpLayout& layout);
// The same for a DIB without the file header (an icon's entry): the info header at the
// file's start, the pixels right after the colour table.
Status ReadDibHeader(SourceFile& file, BmpLayout& layout);

}  // namespace gdiplus
