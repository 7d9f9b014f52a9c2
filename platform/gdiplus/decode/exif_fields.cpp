#include "platform/gdiplus/decode/exif_fields.h"

#include <cstring>

#include "platform/gdiplus/orientation.h"
#include "platform/gdiplus/resolution.h"

namespace gdiplus {
namespace {

constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTagXResolution = 0x011A;
constexpr std::uint16_t kTagYResolution = 0x011B;
constexpr std::uint16_t kTagResolutionUnit = 0x0128;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeRational = 5;
constexpr std::uint16_t kUnitInch = 2;
constexpr std::uint16_t kUnitCentimetre = 3;
constexpr std::size_t kIfdEntryBytes = 12;

class TiffReader {
 public:
  TiffReader(const std::uint8_t* data, std::size_t size, bool bigEndian)
      : data_(data), size_(size), bigEndian_(bigEndian) {}

  bool U16(std::size_t offset, std::uint16_t& value) const {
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
    value = bigEndian_ ? (std::uint32_t{a} << 16 | b) : (std::uint32_t{b} << 16 | a);
    return true;
  }

  // An unsigned rational stored at the offset the entry's value field gives.
  bool Rational(std::size_t entry, double& value) const {
    std::uint32_t offset = 0;
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 0;
    if (!U32(entry + 8, offset) || !U32(offset, numerator) ||
        !U32(std::size_t{offset} + 4, denominator) || denominator == 0) {
      return false;
    }
    value = static_cast<double>(numerator) / denominator;
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  bool bigEndian_;
};

}  // namespace

ExifFields ParseExif(const std::uint8_t* data, std::size_t size) {
  ExifFields fields;
  if (data == nullptr) return fields;
  if (size >= sizeof kExifHeader && std::memcmp(data, kExifHeader, sizeof kExifHeader) == 0) {
    data += sizeof kExifHeader;
    size -= sizeof kExifHeader;
  }
  if (size < 8) return fields;
  bool bigEndian = false;
  if (data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) {
    bigEndian = false;
  } else if (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42) {
    bigEndian = true;
  } else {
    return fields;
  }
  TiffReader tiff(data, size, bigEndian);
  std::uint32_t ifd = 0;
  std::uint16_t count = 0;
  if (!tiff.U32(4, ifd) || !tiff.U16(ifd, count)) return fields;

  double xResolution = 0.0;
  double yResolution = 0.0;
  std::uint16_t unit = kUnitInch;  // the TIFF default
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = std::size_t{ifd} + 2 + i * kIfdEntryBytes;
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t items = 0;
    if (!tiff.U16(entry, tag) || !tiff.U16(entry + 2, type) || !tiff.U32(entry + 4, items)) {
      break;
    }
    if (items < 1) continue;
    std::uint16_t value = 0;
    switch (tag) {
      case kTagOrientation:
        if (type == kTypeShort && tiff.U16(entry + 8, value) && IsOrientation(value)) {
          fields.orientation = value;
        }
        break;
      case kTagXResolution:
        if (type == kTypeRational) tiff.Rational(entry, xResolution);
        break;
      case kTagYResolution:
        if (type == kTypeRational) tiff.Rational(entry, yResolution);
        break;
      case kTagResolutionUnit:
        if (type == kTypeShort && tiff.U16(entry + 8, value)) unit = value;
        break;
      default:
        break;
    }
  }
  if (unit == kUnitInch) {
    fields.dpiX = xResolution;
    fields.dpiY = yResolution;
  } else if (unit == kUnitCentimetre) {
    fields.dpiX = xResolution * kCentimetresPerInch;
    fields.dpiY = yResolution * kCentimetresPerInch;
  }
  return fields;
}

}  // namespace gdiplus
