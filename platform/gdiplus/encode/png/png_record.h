// The photo's record in PNG: the EXIF block as eXIf, the XMP packet as the iTXt chunk readers
// look for (keyword "XML:com.adobe.xmp", uncompressed, no language), both before the pixels.
#pragma once

#include "platform/gdiplus/encode/encoders.h"

namespace gdiplus::png {

Status WriteRecordChunks(ByteSink& sink, const Carried& carried);

}  // namespace gdiplus::png
