// The EXIF block of a copy, through libexif: IFD 0, the EXIF and interoperability directories
// keep the photo's own fields (by a list of what is kept, so a field nobody reviewed is not
// carried); the GPS directory, IFD 1 and its thumbnail, maker notes and serial numbers go.
#pragma once

#include <vector>

#include "platform/gdiplus/metadata/copy_record.h"

namespace gdiplus::metadata {

// Empty when `exif` is empty, damaged (exif_structure.h, or libexif reports corrupt data), or
// holds nothing the copy keeps.
std::vector<std::uint8_t> ExifForCopy(Bytes exif, const CopyFacts& copy);

}  // namespace gdiplus::metadata
