// Whether the layer has been started, and the wrapper every flat function runs in.
#pragma once

#include <new>

#include "platform/gdiplus/gdiplus.h"

namespace gdiplus {

// True between a successful GdiplusStartup and the shut-down of its token (of the last
// token, when started more than once).
bool LibraryStarted();

// Runs a flat function's body: GdiplusNotInitialized before start-up, and no exception ever
// leaves the layer (a failed allocation is OutOfMemory, as callers expect).
template <typename Body>
Status Guarded(Body&& body) noexcept {
  if (!LibraryStarted()) return GdiplusNotInitialized;
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  } catch (...) {
    return GenericError;
  }
}

}  // namespace gdiplus
