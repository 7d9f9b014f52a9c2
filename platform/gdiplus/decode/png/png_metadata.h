// The photo's record from a PNG: the eXIf chunk and the iTXt chunk "XML:com.adobe.xmp" that
// libspng has read, and where either is missing (or for IPTC, which PNG has no chunk for)
// ImageMagick's "Raw profile type exif/xmp/iptc" text chunks (png_raw_profile.h). With the header
// it has read the chunks up to the first IDAT; a record written after the pixels (the format allows
// it, and ImageMagick writes its eXIf there) is read once a decode has reached the end of the
// pixels, which costs no extra pass over the file: the decoder's record is then complete after the
// first drawing (loaded_image.cpp takes it from there).
#pragma once

#include <spng.h>

#include "platform/gdiplus/decode/source_metadata.h"

namespace gdiplus {

SourceMetadata ReadPngMetadata(spng_ctx* ctx);

}  // namespace gdiplus
