// Drawing a loaded image: its decoder runs on a thread of its own and hands rows through a
// RowPipe to the streaming scaler on the calling thread; the decoder's thread is joined
// before this returns. The source is never held whole, and a turned source is turned at the
// target's size.
#pragma once

#include <cstdint>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/rgb_image.h"

namespace gdiplus {

// Scales the upright image to width x height with its top-left corner at (left, top) of
// `target`, clipped to it. A failure may leave part of the target drawn. Throws
// std::bad_alloc when memory runs out on the calling thread.
Status DrawStreamed(Decoder& decoder, RgbImage& target, std::int64_t left, std::int64_t top,
                    std::uint32_t width, std::uint32_t height);

}  // namespace gdiplus
