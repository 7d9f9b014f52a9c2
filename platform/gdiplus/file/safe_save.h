// Saving without ever leaving a partial file: the encoder writes a temporary sibling of the
// output, which replaces the output by rename only once it is complete and on disk.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gdiplus/file/byte_sink.h"
#include "platform/gdiplus/gdiplus.h"

namespace gdiplus {

using WriteContents = std::function<Status(ByteSink& sink)>;

// Runs `write` into a temporary file in `path`'s folder and renames it to `path` when both
// `write` and every write to the file succeeded. On any failure nothing new remains and a
// file already at `path` is left exactly as it was. The new file gets the read and write bits
// of `permissions`, less the umask, also where it replaces an earlier one.
Status SaveSafely(const std::string& path, const WriteContents& write,
                  std::uint32_t permissions = 0666);

}  // namespace gdiplus
