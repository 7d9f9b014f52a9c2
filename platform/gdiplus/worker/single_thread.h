// Whether the process runs on one thread only, waited for before it forks. A child gets only
// the forking thread: any lock another thread held at that moment (the allocator's, GLib's,
// fontconfig's) stays taken in the child for good, and the child hangs at its first use of it.
// The libraries prepared before forking start threads of their own (Pango reads fontconfig's
// configuration on one), which end soon after, but not always before the first fork.
#pragma once

#include <chrono>

namespace gdiplus::worker {

// Waits until this process has one thread (beside a sanitizer's own, sanitizers.h), or until
// `limit` has passed: false then, or when the count cannot be told (no /proc).
bool AwaitSingleThread(std::chrono::milliseconds limit);

}  // namespace gdiplus::worker
