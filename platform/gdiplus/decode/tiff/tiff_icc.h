// The ICC profile of a TIFF directory (tag 34675), kept only where it describes the pixels the
// decoder delivers: RGB, YCbCr and palette images with an RGB profile, black-is-zero grey with
// a grey one. CMYK goes through libtiff's own conversion, so its profile no longer applies.
#pragma once

#include <tiffio.h>

#include "platform/gdiplus/decode/embedded_profile.h"

namespace gdiplus {

EmbeddedProfile ReadTiffProfile(TIFF* tif);

}  // namespace gdiplus
