// The ICC profile a BMP V5 header embeds (bV5CSType PROFILE_EMBEDDED): bV5ProfileData is its
// offset from the start of the info header, bV5ProfileSize its length. Linked profiles (a file
// name) and the header's own calibration fields are not read.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

// Empty when the file has none, or when it lies outside the file or beyond limits.h.
std::vector<std::uint8_t> ReadBmpIccProfile(SourceFile& file);

}  // namespace gdiplus
