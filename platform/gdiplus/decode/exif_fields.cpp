#include "platform/gdiplus/decode/exif_fields.h"

#include <cstring>

#include "platform/gdiplus/decode/exif_tags.h"
#include "platform/gdiplus/orientation.h"
#include "platform/gdiplus/resolution.h"

namespace gdiplus {
namespace {

using namespace exif;

constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kUnitInch = 2;
constexpr std::uint16_t kUnitCentimetre = 3;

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

  // Calls visit(entryOffset, tag, type, count) for each entry of the directory at `ifd`.
  template <typename Visit>
  void ForEachEntry(std::uint32_t ifd, Visit&& visit) const {
    std::uint16_t count = 0;
    if (!U16(ifd, count)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t entry = std::size_t{ifd} + 2 + i * kIfdEntryBytes;
      std::uint16_t tag = 0;
      std::uint16_t type = 0;
      std::uint32_t items = 0;
      if (!U16(entry, tag) || !U16(entry + 2, type) || !U32(entry + 4, items)) return;
      if (items >= 1) visit(entry, tag, type, items);
    }
  }

  // The offset a directory pointer (LONG or IFD) holds; 0 for none.
  std::uint32_t Pointer(std::size_t entry, std::uint16_t type) const {
    std::uint32_t offset = 0;
    if ((type != kTypeLong && type != kTypeIfd) || !U32(entry + 8, offset)) return 0;
    return offset;
  }

  bool Bytes4(std::size_t offset, char (&out)[4]) const {
    if (offset > size_ || size_ - offset < 4) return false;
    std::memcpy(out, data_ + offset, 4);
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
  if (!tiff.U32(4, ifd)) return fields;

  double xResolution = 0.0;
  double yResolution = 0.0;
  std::uint16_t unit = kUnitInch;  // the TIFF default
  std::uint32_t exifIfd = 0;
  tiff.ForEachEntry(
      ifd, [&](std::size_t entry, std::uint16_t tag, std::uint16_t type, std::uint32_t) {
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
          case kTagExifIfd:
            exifIfd = tiff.Pointer(entry, type);
            break;
          default:
            break;
        }
      });

  // Each of the two directories is read once, and only if it lies elsewhere than the one
  // that points to it.
  std::uint16_t colorSpace = 0;
  std::uint32_t interopIfd = 0;
  if (exifIfd != 0 && exifIfd != ifd) {
    tiff.ForEachEntry(exifIfd,
                      [&](std::size_t entry, std::uint16_t tag, std::uint16_t type, std::uint32_t) {
                        if (tag == kTagColorSpace && type == kTypeShort)
                          tiff.U16(entry + 8, colorSpace);
                        if (tag == kTagInteropIfd) interopIfd = tiff.Pointer(entry, type);
                      });
  }
  if (colorSpace == kColorSpaceUncalibrated && interopIfd != 0 && interopIfd != ifd &&
      interopIfd != exifIfd) {
    tiff.ForEachEntry(interopIfd, [&](std::size_t entry, std::uint16_t tag, std::uint16_t type,
                                      std::uint32_t items) {
      char index[4] = {};
      // "R03" and its terminator fit the entry's own value field.
      if (tag == kTagInteropIndex && type == kTypeAscii && items <= 4 &&
          tiff.Bytes4(entry + 8, index) && std::memcmp(index, kAdobeRgbInteropIndex, 3) == 0) {
        fields.adobeRgbByConvention = true;
      }
    });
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

void TakeExifResolution(const ExifFields& fields, float& dpiX, float& dpiY) {
  if (fields.dpiX > 0 && fields.dpiY > 0) {
    dpiX = DpiOrDefault(fields.dpiX);
    dpiY = DpiOrDefault(fields.dpiY);
  }
}

}  // namespace gdiplus
