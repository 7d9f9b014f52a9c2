/*
 * Turns the bytes of a packed bitmap into an RGB32 image. The header fields are read and checked
 * first, the sizes of the colour table and the rows are worked out from them and held against the
 * length of the data, and only then are pixels read. The pixel loop relies on those checks and
 * tests no source bounds itself.
 */
#include "platform/win32/ui/gdi/dib.h"

#include <cstdint>
#include <cstdlib>

namespace win32::ui {
namespace {

constexpr std::uint32_t kCoreHeaderSize = 40;  // BITMAPINFOHEADER; V4 and V5 extend it
constexpr std::uint32_t kBiRgb = 0;

// Built byte by byte, lowest first, so neither the alignment of the data nor the host's byte order
// matters.
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

QImage DecodePackedDib(const unsigned char* data, std::size_t size) {
  if (data == nullptr || size < kCoreHeaderSize) return {};
  const std::uint32_t headerSize = U32(data);
  if (headerSize < kCoreHeaderSize || headerSize > size) return {};
  const long width = static_cast<std::int32_t>(U32(data + 4));
  const long rawHeight = static_cast<std::int32_t>(U32(data + 8));
  const unsigned bits = U16(data + 14);
  const std::uint32_t compression = U32(data + 16);
  const std::uint32_t colorsUsed = U32(data + 32);
  const bool topDown = rawHeight < 0;
  const long height = std::labs(rawHeight);
  if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide) return {};
  if (compression != kBiRgb) return {};
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return {};

  std::size_t paletteSize = 0;
  if (bits <= 8) {
    const std::size_t full = std::size_t{1} << bits;
    // A count of 0 stands for the full table, and a larger count is cut to it. With 4 bits and 5
    // colours, indices 5 to 15 come out black.
    paletteSize = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
  }
  const std::size_t paletteOffset = headerSize;
  const std::size_t pixelOffset = paletteOffset + paletteSize * 4;
  // Rows are padded to whole 4 bytes: 3 pixels of 24 bits take 9 bytes and a stride of 12.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  // The first test keeps the subtraction in the second from wrapping around.
  if (pixelOffset > size || stride * static_cast<std::size_t>(height) > size - pixelOffset) {
    return {};
  }

  const unsigned char* palette = data + paletteOffset;
  const auto paletteColor = [&](std::size_t index) -> QRgb {
    if (index >= paletteSize) return qRgb(0, 0, 0);
    const unsigned char* entry = palette + index * 4;  // blue, green, red, reserved
    return qRgb(entry[2], entry[1], entry[0]);
  };

  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (long row = 0; row < height; ++row) {
    // Bottom-up data stores the lowest row first: with height 3, row 0 lands on y 2.
    const long y = topDown ? row : height - 1 - row;
    const unsigned char* src = data + pixelOffset + stride * static_cast<std::size_t>(row);
    auto* dst = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
    for (long x = 0; x < width; ++x) {
      switch (bits) {
        case 1:
          // The leftmost pixel is the highest bit: x = 10 reads bit 5 of the second byte.
          dst[x] = paletteColor((src[x / 8] >> (7 - x % 8)) & 1);
          break;
        case 4:
          dst[x] = paletteColor((src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF);
          break;
        case 8:
          dst[x] = paletteColor(src[x]);
          break;
        case 24:
          dst[x] = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
          break;
        default:  // 32: blue, green, red, unused
          dst[x] = qRgb(src[x * 4 + 2], src[x * 4 + 1], src[x * 4]);
          break;
      }
    }
  }
  return image;
}

}  // namespace win32::ui
