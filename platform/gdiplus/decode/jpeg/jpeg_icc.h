// The ICC profile of a JPEG: APP2 markers "ICC_PROFILE\0", each with its sequence number
// and the count of markers, the profile split over them in order.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/decode/jpeg/jpeg_glue.h"

namespace gdiplus {

inline constexpr int kJpegIccMarker = JPEG_APP0 + 2;

// From the markers libjpeg saved (jpeg_save_markers for kJpegIccMarker). Empty when there is
// none, or when the markers contradict each other (counts that differ, a number missing or
// twice), or the whole exceeds limits.h: such a profile is no profile.
std::vector<std::uint8_t> ReadJpegIccProfile(const jpeg_decompress_struct& cinfo);

}  // namespace gdiplus
