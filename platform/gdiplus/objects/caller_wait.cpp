#include "platform/gdiplus/objects/caller_wait.h"

#include <atomic>
#include <mutex>

#include "platform/gdiplus/threads/thread.h"

namespace gdiplus {
namespace {

struct Waiting {
  GdipWaitFunction wait = nullptr;
  GdipWakeFunction wake = nullptr;
};

std::mutex installedMutex;
Waiting installed;

Waiting Installed() {
  std::lock_guard lock(installedMutex);
  return installed;
}

struct Job {
  std::atomic<bool> done{false};
};

BOOL JobDone(void* context) {
  return static_cast<Job*>(context)->done.load(std::memory_order_acquire) ? TRUE : FALSE;
}

}  // namespace

Status RunWhileCallerWaits(const std::function<Status()>& work) noexcept {
  const Waiting waiting = Installed();
  if (waiting.wait == nullptr) return threads::RunGuarded(work);
  Job job;
  threads::Thread worker;
  const bool started = worker.Start([&] {
    const Status status = threads::RunGuarded(work);
    job.done.store(true, std::memory_order_release);
    if (waiting.wake != nullptr) waiting.wake(&job);
    return status;
  });
  // No thread to be had: the work runs here, and the caller's duties wait for it.
  if (!started) return threads::RunGuarded(work);
  waiting.wait(&JobDone, &job);
  // A wait function that returned early only makes the caller block here instead.
  return worker.Join();
}

}  // namespace gdiplus

void GdipSetWaitFunction(GdipWaitFunction wait, GdipWakeFunction wake) {
  std::lock_guard lock(gdiplus::installedMutex);
  gdiplus::installed = {wait, wake};
}
