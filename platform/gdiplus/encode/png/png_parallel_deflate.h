// The image data of a PNG compressed by several threads at once: each compresses its own
// stretch of rows as a run of raw deflate blocks that ends on a byte boundary, and the runs,
// put one after another behind a zlib header and before the combined Adler-32, are one valid
// zlib stream. A match never reaches back into the stretch before it, which costs nothing
// with the run-length strategy photographs get (it only looks one pixel back).
#pragma once

#include <cstddef>

#include "platform/gdiplus/file/byte_sink.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/rgb_image.h"

namespace gdiplus::png {

// Whether `image` is worth splitting: large enough that the threads pay for themselves, small
// enough that holding its compressed data until it is written in order stays cheap.
bool CompressInParallel(const RgbImage& image);

// Filters and compresses every row of `image` and writes the IDAT chunks. Threads it starts
// are joined before it returns.
Status WriteImageDataInParallel(const RgbImage& image, ByteSink& sink);

}  // namespace gdiplus::png
