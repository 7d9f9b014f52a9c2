// Whether this build runs under AddressSanitizer or ThreadSanitizer, whose runtimes reserve
// their shadow memory up front, report on standard error and make a few system calls of their
// own: the decoder worker's limits, descriptors and filter allow for them.
#pragma once

namespace gdiplus {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizerRuntime = true;
#else
inline constexpr bool kSanitizerRuntime = false;
#endif

// ThreadSanitizer's runtime starts a thread of its own beside the first one the program starts,
// and keeps it: a process of ours may have that one more.
#if defined(__SANITIZE_THREAD__)
inline constexpr long kSanitizerThreads = 1;
#else
inline constexpr long kSanitizerThreads = 0;
#endif

}  // namespace gdiplus
