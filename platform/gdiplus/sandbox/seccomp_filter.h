// The system calls a worker may make, as a seccomp filter built with libseccomp (sandbox.h
// says what it allows and why).
#pragma once

#include "platform/gdiplus/sandbox/sandbox.h"

namespace gdiplus::sandbox {

// Loads the filter for `stage` on every thread of the process; false when the kernel or
// libseccomp refused it.
bool LoadFilter(Stage stage);

// The exit status of a worker that made a system call the filter ends the process for.
inline constexpr int kRefusedCallExit = 159;

}  // namespace gdiplus::sandbox
