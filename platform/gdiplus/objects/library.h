// Whether the layer has been started, and the wrapper every flat function runs in.
#pragma once

#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/guarded_call.h"

namespace gdiplus {

// True between a successful GdiplusStartup and the shut-down of its token (of the last
// token, when started more than once).
bool LibraryStarted();

// Runs a flat function's body: GdiplusNotInitialized before start-up, and no exception ever
// leaves the layer (guarded_call.h).
template <typename Body>
Status Guarded(Body&& body) noexcept {
  if (!LibraryStarted()) return GdiplusNotInitialized;
  return GuardedCall(body);
}

}  // namespace gdiplus
