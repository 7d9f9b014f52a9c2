// libheif reads the source through these callbacks instead of opening the path itself, so it
// sees the file that was checked at open time and only what the boxes it parses point at (the
// pixel data of one image, not the whole file).
#pragma once

#include <libheif/heif.h>

#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

// The reader to pass to heif_context_read_from_reader with the SourceFile as its userdata; the
// file must outlive the heif_context.
const heif_reader& SourceFileHeifReader();

}  // namespace gdiplus
