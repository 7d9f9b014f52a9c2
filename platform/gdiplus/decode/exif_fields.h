// The few EXIF fields the layer uses: from IFD0 the orientation (0x0112) and the resolution
// (0x011A, 0x011B, 0x0128); along the one fixed path IFD0 -> EXIF IFD -> interoperability IFD,
// the colour space (0xA001) and the interoperability index (0x0001). The block is walked by
// ../exif/exif_structure.h, which checks every bound and loop and reads nothing else, so its
// maker notes and other sub-directories cannot hurt us.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gdiplus {

struct ExifFields {
  int orientation = 1;  // 1-8; 1 when absent or invalid
  // Dots per inch, 0 when the block records none or a unit that is no length.
  double dpiX = 0.0;
  double dpiY = 0.0;
  // The camera convention for Adobe RGB (1998) without a profile: colour space "uncalibrated"
  // (0xFFFF) and interoperability index "R03" (DCF's option file).
  bool adobeRgbByConvention = false;
};

// `data` is a TIFF structure ("II*\0" or "MM\0*" first), optionally preceded by the
// "Exif\0\0" header that JPEG's APP1 carries and that some PNG writers copy into eXIf.
// A malformed block yields the defaults.
ExifFields ParseExif(const std::uint8_t* data, std::size_t size);

// The resolution `fields` records, where it records one in a length unit; otherwise dpiX and
// dpiY are left as they are (the format's own, or the default).
void TakeExifResolution(const ExifFields& fields, float& dpiX, float& dpiY);

inline int ExifOrientation(const std::uint8_t* data, std::size_t size) {
  return ParseExif(data, size).orientation;
}

}  // namespace gdiplus
