// libavif reads the source through this instead of opening the path itself, so it sees the
// file that was checked at open time, and only the ranges its boxes point at.
#pragma once

#include <avif/avif.h>

#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

// A new reader over `file`, which must outlive it; the avifDecoder it is given to destroys it.
// Null when there is no memory for it.
avifIO* NewSourceFileAvifIO(SourceFile& file);

}  // namespace gdiplus
