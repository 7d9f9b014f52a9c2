// Where an exception inside the layer becomes a Status at its edges: every flat function,
// GdiplusStartup among them, and every piece of work on a thread of the layer's runs through
// it, so none reaches the caller or std::terminate. Inside, a failed allocation is caught on
// the spot only where it has an answer of its own there (a read-ahead that is done without, a
// Status returned at once) or where no exception may pass: the callbacks C libraries call.
#pragma once

#include <new>

#include "platform/gdiplus/gdiplus.h"

namespace gdiplus {

// Runs `body` and gives its status: OutOfMemory for std::bad_alloc (a failed allocation is
// what callers expect it to be), GenericError for any other exception.
template <typename Body>
Status GuardedCall(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  } catch (...) {
    return GenericError;
  }
}

}  // namespace gdiplus
