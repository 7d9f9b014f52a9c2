/*
 * Turns an EXIF block into the few values decoders need. One parsed structure serves all the
 * lookups, and a field that is absent or of an unexpected type leaves its default, so one bad
 * entry does not discard the others. The second function then lets a usable resolution replace the
 * one the caller already holds.
 */
#include "platform/gdiplus/decode/exif_fields.h"

#include <cstring>

#include "platform/gdiplus/exif/exif_structure.h"
#include "platform/gdiplus/exif/exif_tags.h"
#include "platform/gdiplus/orientation.h"
#include "platform/gdiplus/resolution.h"

namespace gdiplus {

using namespace exif;

ExifFields ParseExif(const std::uint8_t* data, std::size_t size) {
  ExifFields fields;
  if (data == nullptr) return fields;
  const std::optional<Structure> block = ReadStructure({data, size});
  if (!block) return fields;

  if (const Entry* e = block->Find(kIfd0, kTagOrientation); e != nullptr && e->type == kTypeShort) {
    if (const std::uint16_t value = block->U16(e->value.data()); IsOrientation(value)) {
      fields.orientation = value;
    }
  }
  std::uint32_t unit = kUnitInch;  // the TIFF default
  if (const Entry* e = block->Find(kIfd0, kTagResolutionUnit);
      e != nullptr && e->type == kTypeShort) {
    unit = block->U16(e->value.data());
  }
  // A missing resolution becomes 0.0, which TakeExifResolution treats as none recorded.
  const double xResolution = block->Rational(kIfd0, kTagXResolution).value_or(0.0);
  const double yResolution = block->Rational(kIfd0, kTagYResolution).value_or(0.0);
  if (unit == kUnitInch) {
    fields.dpiX = xResolution;
    fields.dpiY = yResolution;
  } else if (unit == kUnitCentimetre) {
    // 100 dots per centimetre become 254 per inch. Any other unit reaches neither branch, so both
    // values stay 0.
    fields.dpiX = xResolution * kCentimetresPerInch;
    fields.dpiY = yResolution * kCentimetresPerInch;
  }

  const Entry* space = block->Find(kExifIfd, kTagColorSpace);
  const Entry* index = block->Find(kInteropIfd, kTagInteropIndex);
  // "R03" and its terminator fit the entry's own value field.
  fields.adobeRgbByConvention = space != nullptr && space->type == kTypeShort &&
                                block->U16(space->value.data()) == kColorSpaceUncalibrated &&
                                index != nullptr && index->type == kTypeAscii &&
                                index->count >= 3 && index->count <= 4 &&
                                std::memcmp(index->value.data(), kAdobeRgbInteropIndex, 3) == 0;
  return fields;
}

void TakeExifResolution(const ExifFields& fields, float& dpiX, float& dpiY) {
  // Both axes must be positive: with only one recorded, the caller's pair stays whole instead of
  // mixing two sources.
  if (fields.dpiX > 0 && fields.dpiY > 0) {
    dpiX = DpiOrDefault(fields.dpiX);
    dpiY = DpiOrDefault(fields.dpiY);
  }
}

}  // namespace gdiplus
