// Paths reach the layer as UTF-16 copies made through the window layer's code page; the file
// system wants the exact bytes back, including bytes that were never valid UTF-8.
#pragma once

#include <string>

#include "platform/win32/win32_types.h"

namespace gdiplus {

// False for a null or empty path, or one the code page cannot turn back into bytes.
bool NarrowPath(const WCHAR* wide, std::string& bytes);

}  // namespace gdiplus
