// The photo's own record as a copy carries it: the date and time it was taken, the camera,
// lens and exposure, its author, copyright, caption, keywords and rating travel; where it was
// taken (EXIF's GPS directory, XMP's GPS properties), the old picture's thumbnail and the
// maker's private notes never do, and what the resize changed (orientation, pixel size,
// resolution) is made to describe the copy.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdiplus/carried_record.h"

namespace gdiplus::metadata {

using Bytes = std::span<const std::uint8_t>;

// The source's blocks as its decoder found them, any of them empty.
struct SourceBlocks {
  Bytes exif;  // a TIFF structure, from its byte-order mark
  Bytes xmp;   // one XMP packet
  Bytes iptc;  // IPTC-IIM datasets
};

using gdiplus::CopyFacts;
using gdiplus::CopyRecord;

// Each block filtered on its own. A block its reader finds damaged, or with nothing left to
// carry once filtered, is left out; nothing here fails the copy.
CopyRecord RecordForCopy(const SourceBlocks& source, const CopyFacts& copy) noexcept;

}  // namespace gdiplus::metadata
