#include "platform/gdiplus/decode/bmp/bmp_header.h"

#include <algorithm>
#include <limits>

#include "platform/gdiplus/byte_order.h"
#include "platform/gdiplus/decode/image_buffer.h"
#include "platform/gdiplus/resolution.h"

namespace gdiplus {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kV2HeaderBytes = 52;  // info + RGB masks
constexpr std::uint32_t kV3HeaderBytes = 56;  // info + RGBA masks
constexpr std::uint32_t kOs2HeaderBytes = 64;
constexpr std::uint32_t kV5HeaderBytes = 124;
// Headers newer than V5 do not exist; a larger size is garbage, not a future version.
constexpr std::uint32_t kMaxHeaderBytes = kV5HeaderBytes;

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

constexpr std::size_t kMaxPaletteEntries = 256;

// Where the fields lie: in the file header, in the 12-byte core header (16-bit sizes), and in
// the info header and its successors, each offset from the start of its header.
constexpr std::size_t kFilePixelOffset = 10;
constexpr std::size_t kHeaderSize = 0;
constexpr std::size_t kCoreWidth = 4;
constexpr std::size_t kCoreHeight = 6;
constexpr std::size_t kCoreBitCount = 10;
constexpr std::size_t kInfoWidth = 4;
constexpr std::size_t kInfoHeight = 8;
constexpr std::size_t kInfoBitCount = 14;
constexpr std::size_t kInfoCompression = 16;
constexpr std::size_t kInfoPelsPerMetreX = 24;
constexpr std::size_t kInfoPelsPerMetreY = 28;
constexpr std::size_t kInfoColorsUsed = 32;
constexpr std::size_t kV2Masks = 40;  // red, green, blue, then (V3 on) alpha

std::uint16_t U16(const std::uint8_t* p) { return U16LittleEndian(p); }
std::uint32_t U32(const std::uint8_t* p) { return U32LittleEndian(p); }
std::int32_t S32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

float DpiFromPelsPerMetre(std::int32_t ppm) { return DpiOrDefault(ppm * kMetresPerInch); }

// The info header at `infoStart`: after the file header, or at 0 in a DIB without one.
Status ReadHeaders(SourceFile& file, std::size_t infoStart, BmpLayout& layout) {
  std::uint8_t head[kFileHeaderBytes + kMaxHeaderBytes] = {};
  file.Seek(0);
  std::size_t got = file.Read(head, infoStart + kMaxHeaderBytes);
  const bool fileHeader = infoStart == kFileHeaderBytes;
  if (got < infoStart + 4 || (fileHeader && (head[0] != 'B' || head[1] != 'M'))) {
    return UnknownImageFormat;
  }
  const std::uint32_t declaredOffset = fileHeader ? U32(head + kFilePixelOffset) : 0;
  const std::uint32_t headerBytes = U32(head + infoStart + kHeaderSize);
  if (headerBytes > kMaxHeaderBytes || got < infoStart + headerBytes) {
    return UnknownImageFormat;
  }
  const std::uint8_t* h = head + infoStart;

  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t colorsUsed = 0;
  std::size_t paletteEntryBytes = 4;
  if (headerBytes == kCoreHeaderBytes) {
    width = U16(h + kCoreWidth);
    height = U16(h + kCoreHeight);
    layout.bitCount = U16(h + kCoreBitCount);
    paletteEntryBytes = 3;
  } else if (headerBytes >= kInfoHeaderBytes) {
    width = S32(h + kInfoWidth);
    height = S32(h + kInfoHeight);
    layout.bitCount = U16(h + kInfoBitCount);
    compression = U32(h + kInfoCompression);
    layout.dpiX = DpiFromPelsPerMetre(S32(h + kInfoPelsPerMetreX));
    layout.dpiY = DpiFromPelsPerMetre(S32(h + kInfoPelsPerMetreY));
    colorsUsed = U32(h + kInfoColorsUsed);
    // OS/2 2.x numbers its compressions differently (3 is Huffman, 4 is RLE24); only the
    // ones it shares with Windows are read.
    if (headerBytes == kOs2HeaderBytes && compression > kBiRle4) return UnknownImageFormat;
  } else {
    return UnknownImageFormat;
  }

  if (height < 0) {
    layout.topDown = true;
    height = -height;
  }
  if (width <= 0 || height <= 0) return UnknownImageFormat;
  Status status =
      CheckSourceSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
  if (status != Ok) return status;
  layout.width = static_cast<std::uint32_t>(width);
  layout.height = static_cast<std::uint32_t>(height);

  const std::uint16_t bits = layout.bitCount;
  // Where the masks of a plain info header sit: right after it, before the palette.
  std::size_t tableStart = infoStart + headerBytes;
  switch (compression) {
    case kBiRgb:
      if (bits == 1 || bits == 2 || bits == 4 || bits == 8) {
        layout.encoding = BmpEncoding::kIndexed;
      } else if (bits == 16) {
        layout.encoding = BmpEncoding::kBitfields;
        layout.masks = {0x7C00, 0x03E0, 0x001F, 0};
      } else if (bits == 24) {
        layout.encoding = BmpEncoding::kBgr24;
      } else if (bits == 32) {
        // The fourth byte of a plain 32-bit BMP is padding, whatever the writer put there.
        layout.encoding = BmpEncoding::kBitfields;
        layout.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
      } else {
        return UnknownImageFormat;
      }
      break;
    case kBiRle8:
      if (bits != 8) return UnknownImageFormat;
      layout.encoding = BmpEncoding::kRle8;
      break;
    case kBiRle4:
      if (bits != 4) return UnknownImageFormat;
      layout.encoding = BmpEncoding::kRle4;
      break;
    case kBiBitfields:
    case kBiAlphaBitfields: {
      if (bits != 16 && bits != 32) return UnknownImageFormat;
      layout.encoding = BmpEncoding::kBitfields;
      const std::size_t maskCount = compression == kBiAlphaBitfields ? 4 : 3;
      std::uint8_t masks[16] = {};
      if (headerBytes >= kV2HeaderBytes) {
        std::copy(h + kV2Masks, h + kV2Masks + (headerBytes >= kV3HeaderBytes ? 16 : 12), masks);
      } else {
        file.Seek(tableStart);
        if (!file.ReadExact(masks, maskCount * 4)) return UnknownImageFormat;
        tableStart += maskCount * 4;
      }
      for (std::size_t i = 0; i < 4; ++i) layout.masks[i] = U32(masks + i * 4);
      if (compression == kBiBitfields && headerBytes < kV3HeaderBytes) layout.masks[3] = 0;
      break;
    }
    default:
      return UnknownImageFormat;  // embedded JPEG or PNG, Huffman, RLE24
  }
  if (layout.encoding == BmpEncoding::kBitfields &&
      (layout.masks[0] | layout.masks[1] | layout.masks[2]) == 0) {
    return UnknownImageFormat;
  }

  // The pixel offset is trusted when it lies past the headers: a palette shorter than the bit
  // depth allows then ends there. Writers that leave it 0, or point it into the headers, mean
  // "right after the tables".
  const bool offsetUsable = declaredOffset >= tableStart;
  std::size_t pixelStart = tableStart;
  if (bits <= 8) {
    std::size_t entries = std::size_t{1} << bits;
    if (colorsUsed != 0) entries = std::min<std::size_t>(colorsUsed, entries);
    entries = std::min(entries, kMaxPaletteEntries);
    if (offsetUsable) {
      entries = std::min<std::size_t>(entries, (declaredOffset - tableStart) / paletteEntryBytes);
    }
    std::uint8_t table[kMaxPaletteEntries * 4] = {};
    file.Seek(tableStart);
    // A palette cut short by the end of the file keeps the entries that are there.
    std::size_t read = file.Read(table, entries * paletteEntryBytes) / paletteEntryBytes;
    layout.palette.resize(read);
    for (std::size_t i = 0; i < read; ++i) {
      const std::uint8_t* e = table + i * paletteEntryBytes;
      layout.palette[i] = {e[2], e[1], e[0]};
    }
    pixelStart += entries * paletteEntryBytes;
  }
  layout.pixelOffset = offsetUsable ? declaredOffset : pixelStart;
  layout.rowBytes = ((std::size_t{layout.width} * bits + 31) / 32) * 4;
  return Ok;
}

}  // namespace

Status ReadBmpHeader(SourceFile& file, BmpLayout& layout) {
  return ReadHeaders(file, kFileHeaderBytes, layout);
}

Status ReadDibHeader(SourceFile& file, BmpLayout& layout) { return ReadHeaders(file, 0, layout); }

}  // namespace gdiplus
