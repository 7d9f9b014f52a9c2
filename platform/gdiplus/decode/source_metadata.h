// The photo's own record as its file stores it, handed on raw with the header: the copy decides
// what of it to keep (the date, the camera, the author and the caption travel; the place, the
// old thumbnail and maker notes never do), so every decoder only has to find the blocks.
#pragma once

#include <cstdint>
#include <vector>

namespace gdiplus {

struct SourceMetadata {
  // The EXIF TIFF structure, from its byte-order mark ("II*\0" or "MM\0*"), without the
  // "Exif\0\0" a JPEG marker puts before it or the offset HEIF and JPEG XL put before it.
  std::vector<std::uint8_t> exif;
  // One XMP packet, as UTF-8 XML.
  std::vector<std::uint8_t> xmp;
  // IPTC-IIM datasets (the contents of Photoshop's resource 0x0404, or of TIFF tag 33723).
  std::vector<std::uint8_t> iptc;
  // Each block is empty when the file has none or it is over kMaxMetadataBlockBytes.
};

}  // namespace gdiplus
