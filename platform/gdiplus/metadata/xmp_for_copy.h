// The XMP packet of a copy, through exiv2's parser (Adobe's XMP toolkit): every property the
// never-kept table (never_kept.h) names goes, in any namespace and inside any structure (the
// IPTC location structures hold exif:GPSLatitude beside the city's name, which stays), as does
// the note that points at extended XMP (which a copy does not carry); the size, orientation
// and resolution properties the packet has are made the copy's.
#pragma once

#include <vector>

#include "platform/gdiplus/metadata/copy_record.h"

namespace gdiplus::metadata {

// Empty when `xmp` is empty, does not parse, or holds no property once filtered.
std::vector<std::uint8_t> XmpForCopy(Bytes xmp, const CopyFacts& copy);

}  // namespace gdiplus::metadata
