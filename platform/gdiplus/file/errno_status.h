// How a failed file operation is reported, for reading sources and saving copies alike.
#pragma once

#include "platform/gdiplus/gdiplus.h"

namespace gdiplus {

// 0 is Ok; a path that names nothing reachable is FileNotFound, a refusal AccessDenied, the
// kernel out of memory OutOfMemory, anything else (an I/O error, no descriptor left) Win32Error.
Status StatusFromErrno(int error);

}  // namespace gdiplus
