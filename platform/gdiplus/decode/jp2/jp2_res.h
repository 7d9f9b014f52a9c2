// The resolution a JP2/JPX file's header box records (its `res ` box), which OpenJPEG does not
// read.
#pragma once

#include <optional>

#include "platform/gdiplus/file/source_file.h"
#include "platform/gdiplus/resolution.h"

namespace gdiplus {

// The capture resolution (`resc`: the grid the picture was scanned or shot at) or, without
// one, the default display resolution (`resd`), in dots per inch; nothing when the file has
// neither or the one it has cannot be meant (a zero numerator or denominator).
std::optional<Resolution> ReadJp2Resolution(const SourceFile& file);

}  // namespace gdiplus
