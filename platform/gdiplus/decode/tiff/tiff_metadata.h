// The photo's record from a TIFF's first directory: the XMP packet (tag 700), the IPTC
// datasets (Photoshop's resource 0x0404 in tag 34377, else tag 33723), and EXIF. A TIFF keeps the
// fields EXIF puts in IFD 0 (make, model, date, artist, copyright, description) among its own tags
// and the rest in an EXIF directory of the same file, its values anywhere in it; they are gathered
// into an EXIF block of their own, so that a copy filters them as it does any other source's.
#pragma once

#include <tiffio.h>

#include "platform/gdiplus/decode/source_metadata.h"
#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

// `tif` stands on the first directory; it is not moved.
SourceMetadata ReadTiffMetadata(TIFF* tif, const SourceFile& file);

}  // namespace gdiplus
