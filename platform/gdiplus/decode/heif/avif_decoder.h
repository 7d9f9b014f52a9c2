// AVIF's own decoder, which OpenHeifDecoder hands AVIF files to first (heif_brands.h). A
// picture larger than one AV1 frame can be (a grid) is OutOfMemory here and tried with
// libheif, which checks it against the layer's own limits.
#pragma once

#include <memory>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

Status OpenAvifDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);

}  // namespace gdiplus
