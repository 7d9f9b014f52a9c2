// Every thread the layer starts goes through here. A start that fails is an answer, never an
// exception, and an exception inside the work is that work's failure, so nothing the layer
// runs on a thread of its own can reach std::terminate.
#pragma once

#include <functional>
#include <thread>

#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/guarded_call.h"

namespace gdiplus::threads {

using Work = std::function<Status()>;

namespace testing {
// Called at the start of every RunGuarded (each share, the decoder, the caller's worker), on
// the thread that runs it; a test throws from it to stand for a failure inside the work.
using WorkHook = void (*)();
void SetWorkHook(WorkHook hook);
// While set, every start fails as when the system has no thread to give (std::thread throws
// std::system_error), and the work takes the path it would then take.
void RefuseStarts(bool refuse);
// Starts that failed so far, refused or real.
unsigned FailedStarts();
}  // namespace testing

// Calls the test hook, if one is set.
void CallWorkHook();

// Runs `work` on the calling thread, after the test hook, and gives its status; an exception
// becomes one as in GuardedCall.
template <typename Body>
Status RunGuarded(Body&& work) noexcept {
  return GuardedCall([&] {
    CallWorkHook();
    return work();
  });
}

// One piece of work on a thread of its own, joined by Join or else by the destructor.
class Thread {
 public:
  Thread() = default;
  ~Thread() { Join(); }
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts a copy of `work` (exceptions as in GuardedCall, without the hook). False when no
  // thread could be had: nothing ran, and the caller does the work some other way.
  bool Start(const Work& work) noexcept;
  // Waits for the work and gives its status; Ok when nothing was started.
  Status Join() noexcept;

 private:
  std::thread thread_;
  Status status_ = Ok;
};

}  // namespace gdiplus::threads
