// The photo's own record in a HEIF or AVIF file: metadata items linked to the image (`cdsc`),
// an `Exif` item (a 4-byte offset, then the TIFF structure) and a `mime` item holding XMP.
#pragma once

#include <libheif/heif.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdiplus/decode/source_metadata.h"

namespace gdiplus {

// The first Exif and XMP blocks of the image behind `handle`, each within
// kMaxMetadataBlockBytes; a block that is too large, unreadable or not what it claims to be is
// left out.
SourceMetadata HeifMetadata(const heif_image_handle* handle);

// The TIFF structure of an Exif item's contents: after the item's 4-byte offset field, at the
// offset it gives (or straight away, for a library that has already skipped it); empty when no
// byte-order mark is found there or the block is over kMaxMetadataBlockBytes.
std::vector<std::uint8_t> ExifOfItem(const std::uint8_t* item, std::size_t size);

}  // namespace gdiplus
