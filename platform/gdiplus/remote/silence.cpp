/*
 * Turns one process-wide silence limit into an absolute steady-clock deadline, computed afresh at
 * each call, so a changed limit affects only the deadlines taken afterwards.
 */
#include "platform/gdiplus/remote/silence.h"

#include <atomic>

#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/remote/remote_testing.h"

namespace gdiplus::remote {
namespace {

std::atomic<long long> silenceMilliseconds{limits::kWorkerSilenceSeconds * 1000ll};

}  // namespace

channel::Deadline SilenceDeadline() {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(silenceMilliseconds.load());
}

void testing::SetSilenceLimit(std::chrono::milliseconds limit) {
  // A negative limit restores the default, just as zero does.
  silenceMilliseconds.store(limit.count() > 0 ? limit.count()
                                              : limits::kWorkerSilenceSeconds * 1000ll);
}

}  // namespace gdiplus::remote
