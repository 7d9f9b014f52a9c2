/*
 * Walks an icon file's directory and hands back one entry. ChooseIcoEntry loads the header and the
 * listed entries, bounds each entry against the file, then tells PNG from DIB by the first eight
 * bytes. The matching reader fills width, height and depth from the entry's own header and
 * compares the sides with the listed bytes. Survivors are ranked by Better, so a bad entry costs
 * only itself.
 */
#include "platform/gdiplus/decode/ico/ico_directory.h"

#include <cstring>
#include <utility>

#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

constexpr std::size_t kHeaderBytes = 6;  // reserved 0, type, entry count
constexpr std::size_t kEntryBytes = 16;
constexpr std::uint32_t kTypeIcon = 1;

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The signature, then IHDR's length and type, width, height, bit depth and colour type.
constexpr std::size_t kPngHeadBytes = 8 + 8 + 10;

std::uint32_t LittleEndian(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  // Starts at the last byte, the most significant: 10 01 gives 0x01, then 0x0110, which is 272.
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t ListedSide(std::uint8_t byte) { return byte == 0 ? kIcoLargestListedSide : byte; }

// A PNG side agrees with the directory when equal to it or, for the 0 that stands for 256,
// anything from 256 up to the limit: writers store larger PNG entries that way.
bool PngSideAgrees(std::uint32_t side, std::uint8_t listed) {
  if (listed != 0) return side == listed;
  return side >= kIcoLargestListedSide && side <= limits::kMaxIconPngSide;
}

// Samples per pixel; 0 for a colour type PNG does not define, which ReadPngEntry turns into a
// rejection through bitsPerPixel.
std::uint32_t PngChannels(std::uint8_t colourType) {
  switch (colourType) {
    case 0:  // grey
    case 3:  // palette
      return 1;
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 0;
  }
}

bool ReadPngEntry(const SourceFile& file, const std::uint8_t* listed, IcoEntry& entry) {
  std::uint8_t head[kPngHeadBytes] = {};
  // ReadAt works on the whole file, so the entry's own length is tested too; otherwise the head
  // could take in bytes beyond the entry.
  if (file.ReadAt(entry.offset, head, sizeof head) != sizeof head || entry.bytes < sizeof head ||
      std::memcmp(head + 12, "IHDR", 4) != 0) {
    return false;
  }
  entry.png = true;
  entry.width = BigEndian32(head + 16);
  entry.height = BigEndian32(head + 20);
  // Colour type 6 at depth 8 gives 4 x 8 = 32 bits.
  entry.bitsPerPixel = PngChannels(head[25]) * head[24];
  return PngSideAgrees(entry.width, listed[0]) && PngSideAgrees(entry.height, listed[1]) &&
         entry.bitsPerPixel != 0;
}

// The height of an icon's DIB counts its colour rows and, below them, its mask's rows.
bool ReadDibEntry(const SourceFile& file, const std::uint8_t* listed, IcoEntry& entry) {
  SourceFile dib = file.Slice(entry.offset, entry.bytes);
  BmpLayout& layout = entry.dib;
  if (ReadDibHeader(dib, layout) != Ok || layout.topDown || layout.encoding == BmpEncoding::kRle8 ||
      layout.encoding == BmpEncoding::kRle4) {
    return false;
  }
  entry.width = layout.width;
  entry.height = layout.height / 2;
  entry.bitsPerPixel = layout.bitCount;
  // With pixelOffset 40 and 32 rows of 128 bytes this is 4136. The mask's rows are left out of the
  // sum, so a cut-off mask does not fail this check.
  const std::uint64_t colourBytes =
      layout.pixelOffset + std::uint64_t{entry.height} * layout.rowBytes;
  // A listed 32 needs a DIB height of 64, so an odd height, halved with loss above, fails here.
  return entry.width == ListedSide(listed[0]) && layout.height == 2 * ListedSide(listed[1]) &&
         colourBytes <= entry.bytes;
}

bool Better(const IcoEntry& a, const IcoEntry& b) {
  const std::uint64_t areaA = std::uint64_t{a.width} * a.height;
  const std::uint64_t areaB = std::uint64_t{b.width} * b.height;
  if (areaA != areaB) return areaA > areaB;
  return a.bitsPerPixel > b.bitsPerPixel;
}

}  // namespace

Status ChooseIcoEntry(const SourceFile& file, IcoEntry& chosen) {
  std::uint8_t header[kHeaderBytes] = {};
  if (file.ReadAt(0, header, sizeof header) != sizeof header) return UnknownImageFormat;
  const std::uint32_t count = LittleEndian(header + 4, 2);
  // The cap on count also guards the fixed array below, which has room for kMaxIconEntries
  // entries.
  if (LittleEndian(header, 2) != 0 || LittleEndian(header + 2, 2) != kTypeIcon || count == 0 ||
      count > limits::kMaxIconEntries) {
    return UnknownImageFormat;
  }
  const std::uint64_t directoryEnd = kHeaderBytes + std::uint64_t{count} * kEntryBytes;
  std::uint8_t directory[limits::kMaxIconEntries * kEntryBytes];
  if (file.ReadAt(kHeaderBytes, directory, count * kEntryBytes) != count * kEntryBytes) {
    return UnknownImageFormat;
  }

  bool found = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* listed = directory + i * kEntryBytes;
    IcoEntry entry;
    entry.bytes = LittleEndian(listed + 8, 4);
    entry.offset = LittleEndian(listed + 12, 4);
    // The offset is tested against the size before the subtraction, which would otherwise wrap.
    // With two entries, data may start at 6 + 2 x 16 = 38 at the earliest.
    if (entry.bytes == 0 || entry.offset < directoryEnd || entry.offset > file.size() ||
        entry.bytes > file.size() - entry.offset) {
      continue;
    }
    std::uint8_t signature[sizeof kPngSignature] = {};
    const bool png = file.ReadAt(entry.offset, signature, sizeof signature) == sizeof signature &&
                     std::memcmp(signature, kPngSignature, sizeof signature) == 0;
    const bool usable = png ? ReadPngEntry(file, listed, entry) : ReadDibEntry(file, listed, entry);
    if (usable && (!found || Better(entry, chosen))) {
      chosen = std::move(entry);
      found = true;
    }
  }
  return found ? Ok : UnknownImageFormat;
}

}  // namespace gdiplus
