// The one EXIF field the layer uses, the orientation (tag 0x0112 in IFD0), read with a bounds
// check on every access: the rest of the EXIF block is never parsed, so its maker notes and
// sub-directories cannot hurt us.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gdiplus {

// `data` is a TIFF structure ("II*\0" or "MM\0*" first), optionally preceded by the
// "Exif\0\0" header that JPEG's APP1 carries and that some PNG writers copy into eXIf.
// Returns 1-8, or 1 when the block is malformed or holds no valid orientation.
int ExifOrientation(const std::uint8_t* data, std::size_t size);

}  // namespace gdiplus
