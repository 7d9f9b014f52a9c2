// AVIF's own decoder, which OpenHeifDecoder hands AVIF files to (heif_brands.h).
#pragma once

#include <memory>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

Status OpenAvifDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);

}  // namespace gdiplus
