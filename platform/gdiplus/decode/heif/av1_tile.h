// One AV1 image item (a grid's tile) decoded by dav1d on the calling thread, no threads of its
// own: the grid decoder runs tiles side by side instead.
#pragma once

#include <dav1d/dav1d.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gdiplus/gdiplus.h"

namespace gdiplus {

// `obus` is the item's data (a sequence header and a frame). `use` gets the picture, valid
// during the call. A frame of more than `maxPixels` is not decoded. OutOfMemory when memory ran
// out, GenericError when no picture came out, else what `use` returned.
Status DecodeAv1Tile(const std::vector<std::uint8_t>& obus, std::uint64_t maxPixels,
                     const std::function<Status(const Dav1dPicture&)>& use);

}  // namespace gdiplus
