/*
 * Writes an RGB image as an uncompressed 24-bit BMP. The sizes are computed and checked first, so
 * a refused image leaves the sink untouched; then one 54-byte header goes out, followed by the
 * rows, last one first. A failed write ends the encoding at once.
 */
#include <cstdint>
#include <vector>

#include "platform/gdiplus/byte_order.h"
#include "platform/gdiplus/encode/density.h"
#include "platform/gdiplus/encode/encoders.h"

namespace gdiplus {
namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;  // BITMAPINFOHEADER
constexpr std::uint16_t kBitsPerPixel = 24;
constexpr std::uint32_t kBiRgb = 0;

}  // namespace

Status EncodeBmp(const RgbImage& image, Resolution dpi, ByteSink& sink) {
  if (image.width == 0 || image.height == 0) return InvalidParameter;
  // Rows are padded to a multiple of 4 bytes.
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(image.width) * 3 + 3) & ~3ull;
  // A 5 by 2 image has 16-byte rows, so 32 pixel bytes and a file of 86. The product can wrap only
  // when a side exceeds 2^31 - 1, and the check below rejects such sides by themselves.
  const std::uint64_t pixelBytes = rowBytes * image.height;
  const std::uint64_t fileBytes = kFileHeaderBytes + kInfoHeaderBytes + pixelBytes;
  // The header's sizes are 32-bit and its width and height signed.
  if (fileBytes > 0xFFFFFFFFull || image.width > 0x7FFFFFFFu || image.height > 0x7FFFFFFFu) {
    return ValueOverflow;
  }

  std::uint8_t header[kFileHeaderBytes + kInfoHeaderBytes] = {};
  header[0] = 'B';
  header[1] = 'M';
  PutU32LittleEndian(header + 2, static_cast<std::uint32_t>(fileBytes));
  PutU32LittleEndian(header + 10, kFileHeaderBytes + kInfoHeaderBytes);
  std::uint8_t* info = header + kFileHeaderBytes;
  PutU32LittleEndian(info + 0, kInfoHeaderBytes);
  PutU32LittleEndian(info + 4, image.width);
  PutU32LittleEndian(info + 8, image.height);  // positive: the rows are stored bottom-up
  PutU16LittleEndian(info + 12, 1);            // planes
  PutU16LittleEndian(info + 14, kBitsPerPixel);
  PutU32LittleEndian(info + 16, kBiRgb);
  PutU32LittleEndian(info + 20, static_cast<std::uint32_t>(pixelBytes));
  PutU32LittleEndian(info + 24, PixelsPerMetre(dpi.x));
  PutU32LittleEndian(info + 28, PixelsPerMetre(dpi.y));
  // biClrUsed and biClrImportant stay 0: no palette.
  if (!sink.Write(header, sizeof header)) return Win32Error;

  // The loop sets only the first 3 * width bytes, so the padding keeps these zeros in every row.
  std::vector<std::uint8_t> row(rowBytes, 0);
  // Testing before the decrement lets the unsigned y stop after 0: height 2 gives rows 1, 0.
  for (std::uint32_t y = image.height; y-- > 0;) {
    const std::uint8_t* rgb = image.row(y);
    for (std::uint32_t x = 0; x < image.width; ++x) {
      // BMP keeps a pixel as blue, green, red.
      row[3 * x + 0] = rgb[3 * x + 2];
      row[3 * x + 1] = rgb[3 * x + 1];
      row[3 * x + 2] = rgb[3 * x + 0];
    }
    if (!sink.Write(row.data(), row.size())) return Win32Error;
  }
  return Ok;
}

}  // namespace gdiplus
