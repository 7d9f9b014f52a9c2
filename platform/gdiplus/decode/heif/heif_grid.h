// Whether a HEIF file's primary image is a grid of separately coded tiles (as phones store
// their photos), read from the item boxes alone, before a library parses the file.
#pragma once

#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

// False for anything else, and for a file whose boxes cannot be walked.
bool PrimaryItemIsGrid(const SourceFile& file);

}  // namespace gdiplus
