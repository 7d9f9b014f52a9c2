// The photo's record from a JPEG's saved markers: the first APP1 "Exif\0\0" (its TIFF
// structure), the first APP1 XMP packet after Adobe's namespace (the standard packet; extended
// XMP, split over APP1 markers of its own, stays behind), and the IPTC datasets of every
// Photoshop resource 0x0404 in the APP13 "Photoshop 3.0" markers, read as one run of resources.
#pragma once

#include "platform/gdiplus/decode/source_metadata.h"
#include "platform/gdiplus/libjpeg/jpeg_errors.h"

namespace gdiplus {

inline constexpr int kJpegPhotoshopMarker = JPEG_APP0 + 13;

// Needs jpeg_save_markers for APP1 and APP13 before the header was read.
SourceMetadata ReadJpegMetadata(const jpeg_decompress_struct& cinfo);

}  // namespace gdiplus
