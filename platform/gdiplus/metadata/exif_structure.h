// Whether an EXIF block's structure holds together before libexif edits it: every directory
// (IFD 0, IFD 1, and the EXIF, GPS and interoperability directories they point at) lies inside
// the block, none is reached twice, and every value an entry points at lies inside the block.
// libexif itself loads what it can of a damaged block and says little about it; a block that
// fails here is left out whole, never half-read.
#pragma once

#include "platform/gdiplus/metadata/copy_record.h"

namespace gdiplus::metadata {

bool ExifStructureIsSound(Bytes tiff);

}  // namespace gdiplus::metadata
