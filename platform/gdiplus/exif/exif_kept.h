// What of EXIF a copy keeps, per directory: the photo's own fields (date, camera, lens,
// exposure, author, caption, rating), by a list of what is kept, so a field nobody reviewed
// is not carried. Everything else stays behind, and what describes the old pixels
// (orientation, resolution, pixel size) is written afresh for the copy. The filter
// (../metadata/), the TIFF reader that gathers a TIFF's own fields into a block (../decode/)
// and the TIFF writer (../encode/) all read this one list.
#pragma once

#include <cstdint>
#include <span>

#include "platform/gdiplus/exif/exif_structure.h"

namespace gdiplus::exif {

std::span<const std::uint16_t> KeptTags(Ifd ifd);
bool Kept(Ifd ifd, std::uint16_t tag);

}  // namespace gdiplus::exif
