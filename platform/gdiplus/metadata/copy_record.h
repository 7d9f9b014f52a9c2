// The photo's own record as a copy carries it: the date and time it was taken, the camera,
// lens and exposure, its author, copyright, caption, keywords and rating travel; where it was
// taken (EXIF's GPS directory, XMP's GPS properties), the old picture's thumbnail and the
// maker's private notes never do, and what the resize changed (orientation, pixel size,
// resolution) is made to describe the copy.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdiplus/resolution.h"

namespace gdiplus::metadata {

using Bytes = std::span<const std::uint8_t>;

// The source's blocks as its decoder found them, any of them empty.
struct SourceBlocks {
  Bytes exif;  // a TIFF structure, from its byte-order mark
  Bytes xmp;   // one XMP packet
  Bytes iptc;  // IPTC-IIM datasets
};

// What the copy is: upright, this many pixels, this resolution.
struct CopyFacts {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Resolution dpi;
};

struct CopyRecord {
  std::vector<std::uint8_t> exif;  // a TIFF structure, from its byte-order mark
  std::vector<std::uint8_t> xmp;   // one XMP packet, UTF-8
  std::vector<std::uint8_t> iptc;  // IPTC-IIM datasets
  bool empty() const { return exif.empty() && xmp.empty() && iptc.empty(); }
};

// Each block filtered on its own. A block its reader finds damaged, or with nothing left to
// carry once filtered, is left out; nothing here fails the copy.
CopyRecord RecordForCopy(const SourceBlocks& source, const CopyFacts& copy) noexcept;

}  // namespace gdiplus::metadata
