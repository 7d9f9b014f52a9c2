// The boxes of a JP2/JPX file, walked from the file without reading their contents: how the
// header box's colour specification and resolution are found before OpenJPEG decodes.
#pragma once

#include <cstdint>

#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

struct Jp2Box {
  std::uint64_t begin = 0;  // its contents
  std::uint64_t end = 0;
  char type[4] = {};
};

// The first box of `type` among those in [at, limit) of `file`: false when there is none, or
// a box before it does not fit in what holds it.
bool FindJp2Box(const SourceFile& file, std::uint64_t at, std::uint64_t limit, const char* type,
                Jp2Box& found);

}  // namespace gdiplus
