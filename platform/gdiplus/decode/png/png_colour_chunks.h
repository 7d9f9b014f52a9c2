// What a PNG without an embedded profile says of its colours: an `sRGB` chunk is sRGB, and
// `gAMA` (with or without `cHRM`) becomes the equivalent ICC profile, so that it travels with
// the pixels like an embedded one.
#pragma once

#include <spng.h>

#include "platform/gdiplus/decode/embedded_profile.h"

namespace gdiplus {

// For a context whose chunks before the first IDAT have been read. Nothing (sRGB) for a file
// with an `sRGB` chunk, with neither `gAMA` nor `cHRM`, with values no display could have, or
// whose `gAMA` is sRGB's usual stand-in (1/2.2, cHRM absent or sRGB's), which is how most
// writers label plain sRGB.
EmbeddedProfile ProfileFromPngChunks(spng_ctx* ctx, bool greyPixels);

}  // namespace gdiplus
