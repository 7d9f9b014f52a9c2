// The photo's record as JPEG markers: the EXIF block in APP1 after "Exif\0\0" (with the
// chroma siting and component order EXIF requires of a JPEG), the XMP packet
// in APP1 after Adobe's namespace, the IPTC datasets as Photoshop's resource 0x0404 in APP13.
// Each must fit one marker (64 KiB less its signature); what does not is left out, since
// extended XMP and EXIF split over markers are read by few programs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/encode/encoders.h"

namespace gdiplus {

struct JpegMarker {
  int code;  // JPEG_APP0 + n
  std::vector<std::uint8_t> payload;
};

// The markers in the order they go into the file.
std::vector<JpegMarker> JpegRecordMarkers(const Carried& carried);

}  // namespace gdiplus
