// AVIF's own decoder, which OpenHeifDecoder hands AVIF files to first (heif_brands.h); what it
// refuses (a picture larger than one AV1 frame can be, as grids are) is tried with libheif.
#pragma once

#include <memory>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

Status OpenAvifDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);

}  // namespace gdiplus
