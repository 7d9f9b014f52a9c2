// Long calls (drawing, saving) run on a thread of the layer's own while the caller waits
// through the wait function the process installed, so the caller's thread can keep its own
// duties (a window system's pings, say) without running any of the layer's work.
#pragma once

#include <functional>

namespace gdiplus {

// Runs `work` to completion before returning. With no wait function installed it runs on the
// calling thread; with one, on a thread that is joined before this returns. An exception that
// `work` throws is rethrown here, on the caller's thread.
void RunWhileCallerWaits(const std::function<void()>& work);

}  // namespace gdiplus
