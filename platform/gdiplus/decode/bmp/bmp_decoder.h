// The BMP reader over a layout read elsewhere: an icon's DIB entry, whose header comes without
// the file header and whose layout the icon reader adjusts (the colour rows only, alpha).
#pragma once

#include <memory>

#include "platform/gdiplus/decode/bmp/bmp_header.h"
#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

std::unique_ptr<Decoder> MakeBmpDecoder(SourceFile file, BmpLayout layout);

}  // namespace gdiplus
