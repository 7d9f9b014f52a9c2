// What a copy is, and its source's record as that copy carries it: made by the record filter
// (metadata/, in the decoder worker), handed to the program over the channel (remote/), and
// written by the encoders.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/resolution.h"

namespace gdiplus {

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

}  // namespace gdiplus
