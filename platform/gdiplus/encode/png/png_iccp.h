// PNG's iCCP chunk: a name, a zero, the compression method (0, deflate) and the profile as one
// zlib stream.
#pragma once

#include "platform/gdiplus/encode/encoders.h"

namespace gdiplus::png {

// Written before the image data, as the format requires.
Status WriteIccpChunk(ByteSink& sink, IccProfileBytes icc);

}  // namespace gdiplus::png
