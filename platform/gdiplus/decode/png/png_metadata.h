// The photo's record from a PNG: the eXIf chunk and the iTXt chunk "XML:com.adobe.xmp" that
// libspng has read. It reads the chunks up to the first IDAT when the header is read; a record
// written after the pixels (the format allows it) is not seen, as reading on would cost a
// pass over the whole file at open time.
#pragma once

#include <spng.h>

#include "platform/gdiplus/decode/source_metadata.h"

namespace gdiplus {

SourceMetadata ReadPngMetadata(spng_ctx* ctx);

}  // namespace gdiplus
