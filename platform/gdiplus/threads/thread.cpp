#include "platform/gdiplus/threads/thread.h"

#include <atomic>
#include <cerrno>
#include <system_error>

namespace gdiplus::threads {
namespace {

std::atomic<testing::WorkHook> workHook{nullptr};
std::atomic<bool> refuseStarts{false};
std::atomic<unsigned> failedStarts{0};

}  // namespace

namespace testing {
void SetWorkHook(WorkHook hook) { workHook.store(hook); }
void RefuseStarts(bool refuse) { refuseStarts.store(refuse); }
unsigned FailedStarts() { return failedStarts.load(); }
}  // namespace testing

void CallWorkHook() {
  if (const testing::WorkHook hook = workHook.load(std::memory_order_relaxed)) hook();
}

bool Thread::Start(const Work& work) noexcept {
  if (thread_.joinable()) return false;
  try {
    if (refuseStarts.load(std::memory_order_relaxed)) {
      throw std::system_error(EAGAIN, std::generic_category());
    }
    thread_ = std::thread([this, work] { status_ = GuardedCall(work); });
    return true;
  } catch (...) {
    // std::system_error when the system has no thread to give, std::bad_alloc for the copy.
    failedStarts.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
}

Status Thread::Join() noexcept {
  if (!thread_.joinable()) return status_;
  thread_.join();  // cannot fail: joinable, and never this thread itself
  return status_;
}

}  // namespace gdiplus::threads
