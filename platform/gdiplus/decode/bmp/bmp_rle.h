// Run-length encoded BMP pixels (BI_RLE8, BI_RLE4). Writes that a run or a delta would place
// outside the image are dropped; pixels no run reaches stay as they are (white).
#pragma once

#include "platform/gdiplus/decode/bmp/bmp_header.h"
#include "platform/gdiplus/file/source_file.h"
#include "platform/gdiplus/rgb_image.h"

namespace gdiplus {

// Returns false when not a single code could be read.
bool DecodeBmpRle(SourceFile& file, const BmpLayout& layout, RgbImage& image);

}  // namespace gdiplus
