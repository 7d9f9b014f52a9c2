// Landlock: a ruleset that handles every kind of file-system access the kernel knows and
// grants none, so no path can be opened, created or removed, whatever the seccomp filter
// lets through. Descriptors already held keep working.
#pragma once

namespace gdiplus::sandbox {

// True when the kernel took the ruleset; false where it has no Landlock (an older kernel,
// or one booted without it), which is no error.
bool CloseFileSystem();

}  // namespace gdiplus::sandbox
