// The EXIF block of a copy: IFD 0, the EXIF and interoperability directories keep the photo's
// own fields (../exif/exif_kept.h); the GPS directory, IFD 1 and its thumbnail, maker notes and
// serial numbers go. The three kept directories are read on their own (../exif/
// exif_structure.h), so damage in what goes (a maker note, IFD 1, the GPS directory) never
// costs the record.
#pragma once

#include <vector>

#include "platform/gdiplus/metadata/copy_record.h"

namespace gdiplus::metadata {

// Empty when `exif` is empty, holds nothing the copy keeps, or is damaged where it is kept: a
// kept directory that lies outside the block or is reached twice, a kept field whose value
// lies outside it.
std::vector<std::uint8_t> ExifForCopy(Bytes exif, const CopyFacts& copy);

}  // namespace gdiplus::metadata
