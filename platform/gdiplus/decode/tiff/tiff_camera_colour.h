// The camera convention for Adobe RGB in a TIFF without a profile: its EXIF directory's colour
// space "uncalibrated" and its interoperability index "R03", as exif_fields.h reads them from
// a JPEG's block.
#pragma once

#include <tiffio.h>

#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

// Reads the two small directories the convention lives in straight from `file` (at most
// kMaxTiffExifEntries entries each), leaving libtiff's current directory alone.
bool TiffTagsAdobeRgbByConvention(TIFF* tif, const SourceFile& file);

}  // namespace gdiplus
