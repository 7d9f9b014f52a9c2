// Long calls (drawing, saving) run on a thread of the layer's own while the caller waits
// through the wait function the process installed, so the caller's thread can keep its own
// duties (a window system's pings, say) without running any of the layer's work.
#pragma once

#include <functional>

#include "platform/gdiplus/gdiplus.h"

namespace gdiplus {

// Runs `work` to completion and gives its status (an exception inside it is a failure, as in
// threads::RunGuarded). With no wait function installed, or no thread to be had, it runs on
// the calling thread; otherwise on a thread that is joined before this returns, which wakes
// the wait when the work is over.
Status RunWhileCallerWaits(const std::function<Status()>& work) noexcept;

}  // namespace gdiplus
