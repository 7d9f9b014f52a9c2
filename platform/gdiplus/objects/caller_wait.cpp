#include "platform/gdiplus/objects/caller_wait.h"

#include <atomic>
#include <exception>
#include <thread>

#include "platform/gdiplus/gdiplus.h"

namespace gdiplus {
namespace {

std::atomic<GdipWaitFunction> installedWait{nullptr};

struct Job {
  std::atomic<bool> done{false};
};

BOOL JobDone(void* context) {
  return static_cast<Job*>(context)->done.load(std::memory_order_acquire) ? TRUE : FALSE;
}

}  // namespace

void RunWhileCallerWaits(const std::function<void()>& work) {
  const GdipWaitFunction wait = installedWait.load(std::memory_order_acquire);
  if (wait == nullptr) {
    work();
    return;
  }
  Job job;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    job.done.store(true, std::memory_order_release);
  });
  wait(&JobDone, &job);
  // A wait function that returned early only makes the caller block here instead.
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace gdiplus

void GdipSetWaitFunction(GdipWaitFunction wait) {
  gdiplus::installedWait.store(wait, std::memory_order_release);
}
