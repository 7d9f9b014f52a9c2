// One HEVC picture decoded by libde265 into planes of our own that start white (full luma,
// neutral chroma), so that what a damaged or cut stream leaves undecoded is white in every
// decode instead of whatever the heap held. Used by our libheif decoder plugin and by the
// grid decoder's tiles.
#pragma once

#include <libde265/de265.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gdiplus/gdiplus.h"

namespace gdiplus {

// `stream` is NAL units each behind a 4-byte big-endian length (parameter sets first).
// `use` gets the first picture, valid during the call. libde265's sample-adaptive offset is
// not applied (hevc_stream.cpp says why). `strict` fails a stream libde265 warns about.
// OutOfMemory when memory ran out, GenericError when no picture came out, else what `use`
// returned.
// A picture of more than `maxPixels` (as its parameter sets state it) is not decoded.
Status DecodeHevcStream(const std::vector<std::uint8_t>& stream, bool strict,
                        std::uint64_t maxPixels,
                        const std::function<Status(const de265_image&)>& use);

}  // namespace gdiplus
