// A bitmap into a file of one format, keeping what its numbers mean: a format that can hold the
// bitmap's RGB profile gets it with the pixels as they are; otherwise (GIF and BMP, or a grey
// profile, which no RGB copy can carry) the pixels are converted through the profile to sRGB.
// JPEG, PNG and TIFF also get the photo's record, filtered for the copy by the source's worker;
// GIF and BMP carry none. A bitmap without a profile or a record is written exactly as before.
#pragma once

#include "platform/gdiplus/objects/bitmap.h"
#include "platform/gdiplus/objects/encoder_list.h"

namespace gdiplus {

Status EncodeCopy(const EncoderEntry& encoder, const Surface& surface, ByteSink& sink);

}  // namespace gdiplus
