/*
 * Finds the orientation by walking the first directory of a TIFF structure directly. The two
 * leading letters choose the byte order, the reader applies it to each number and checks its
 * bounds, and the entries are scanned until the orientation tag appears. Every way out without a
 * valid value returns 1, meaning upright.
 */
#include "platform/gdiplus/decode/exif_orientation.h"

#include <cstring>

namespace gdiplus {
namespace {

constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::size_t kIfdEntryBytes = 12;

class TiffReader {
 public:
  TiffReader(const std::uint8_t* data, std::size_t size, bool bigEndian)
      : data_(data), size_(size), bigEndian_(bigEndian) {}

  bool U16(std::size_t offset, std::uint16_t& value) const {
    // The offset is compared first so that the subtraction cannot wrap below zero.
    if (offset > size_ || size_ - offset < 2) return false;
    const std::uint8_t* p = data_ + offset;
    value = bigEndian_ ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                       : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
    return true;
  }

  bool U32(std::size_t offset, std::uint32_t& value) const {
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    if (!U16(offset, a) || !U16(offset + 2, b)) return false;
    // The halves are already in native order; only their places differ. Big-endian bytes 00 00 00
    // 08 give a = 0, b = 8, hence 8.
    value = bigEndian_ ? (std::uint32_t{a} << 16 | b) : (std::uint32_t{b} << 16 | a);
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  bool bigEndian_;
};

}  // namespace

int ExifOrientation(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr) return 1;
  if (size >= sizeof kExifHeader && std::memcmp(data, kExifHeader, sizeof kExifHeader) == 0) {
    // Offsets inside the block count from the TIFF header, so the prefix must be skipped before
    // any are used.
    data += sizeof kExifHeader;
    size -= sizeof kExifHeader;
  }
  if (size < 8) return 1;
  bool bigEndian = false;
  if (data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) {
    bigEndian = false;
  } else if (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42) {
    bigEndian = true;
  } else {
    return 1;
  }
  TiffReader tiff(data, size, bigEndian);
  std::uint32_t ifd = 0;
  std::uint16_t count = 0;
  if (!tiff.U32(4, ifd) || !tiff.U16(ifd, count)) return 1;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Entries follow the two-byte count: with the directory at 8, entry 2 starts at 8 + 2 + 24 =
    // 34.
    std::size_t entry = std::size_t{ifd} + 2 + i * kIfdEntryBytes;
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t items = 0;
    std::uint16_t value = 0;
    if (!tiff.U16(entry, tag) || !tiff.U16(entry + 2, type) || !tiff.U32(entry + 4, items) ||
        !tiff.U16(entry + 8, value)) {
      return 1;
    }
    if (tag != kOrientationTag) continue;
    // The first orientation entry decides; an invalid one ends the search.
    if (type != kTypeShort || items < 1 || value < 1 || value > 8) return 1;
    return value;
  }
  return 1;
}

}  // namespace gdiplus
