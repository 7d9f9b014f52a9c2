// The ICC profile of a JP2/JPX file's colour specification box, read from the header box at
// open time (OpenJPEG hands it over only with the decoded picture).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

// The first `colr` box's profile (method 2, restricted, or 3, any ICC) when it is no larger
// than kMaxIccProfileBytes; empty for an enumerated colour space, no such box or a box that
// runs past its parent.
std::vector<std::uint8_t> ReadJp2Profile(const SourceFile& file);

}  // namespace gdiplus
