// The one place where an exception inside the layer becomes a Status: every flat function and
// every piece of work on a thread of the layer's runs through it, so none reaches the caller
// or std::terminate.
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
