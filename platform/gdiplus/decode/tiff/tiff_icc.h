// The ICC profile of a TIFF directory (tag 34675), kept only where it describes the pixels the
// decoder delivers: RGB, YCbCr and palette images with an RGB profile, black-is-zero grey with
// a grey one. A CMYK profile is read on its own, for the decoder that converts through it.
#pragma once

#include <tiffio.h>

#include "platform/gdiplus/decode/embedded_profile.h"

namespace gdiplus {

EmbeddedProfile ReadTiffProfile(TIFF* tif);

// The profile of 8-bit CMYK stored contiguously (photometric separated, ink set CMYK, four
// samples), the layout the decoder converts through its profile; empty for any other layout
// or when there is none.
std::vector<std::uint8_t> ReadTiffCmykProfile(TIFF* tif);

}  // namespace gdiplus
