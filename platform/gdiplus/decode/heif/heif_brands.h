// HEIF files carry HEVC (HEIC) or AV1 (AVIF) pictures; the `ftyp` box's brands say which, and
// each goes to the library that reads it best: libheif for HEVC, libavif for AV1.
#pragma once

#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

// True when the file's brands make it AVIF (SniffFormat, image_format.h, says which). Reads
// the start of the file and leaves the position at 0.
bool IsAvifFile(SourceFile& file);

}  // namespace gdiplus
