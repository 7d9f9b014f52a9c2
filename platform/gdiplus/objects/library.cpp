#include "platform/gdiplus/objects/library.h"

#include <atomic>
#include <mutex>
#include <set>

#include "platform/gdiplus/guarded_call.h"
#include "platform/gdiplus/remote/spawner_process.h"

namespace {

constexpr UINT32 kSupportedVersion = 1;

std::mutex stateMutex;
std::set<ULONG_PTR> liveTokens;  // guarded by stateMutex
ULONG_PTR nextToken = 1;         // guarded by stateMutex; 0 is never handed out
std::atomic<bool> started{false};

}  // namespace

bool gdiplus::LibraryStarted() { return started.load(std::memory_order_acquire); }

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                      GdiplusStartupOutput* /*output: never filled*/) {
  if (token == nullptr || input == nullptr) return InvalidParameter;
  if (input->GdiplusVersion != kSupportedVersion) return InvalidParameter;
  return gdiplus::GuardedCall([&] {
    std::lock_guard lock(stateMutex);
    const ULONG_PTR issued = nextToken++;
    liveTokens.insert(issued);
    started.store(true, std::memory_order_release);
    *token = issued;
    // The decoder worker's process starts now, while the caller gets ready for its first file.
    gdiplus::remote::LaunchSpawner();
    return Ok;
  });
}

void GdiplusShutdown(ULONG_PTR token) {
  std::lock_guard lock(stateMutex);
  // A token that was never handed out, or was shut down already, changes nothing.
  if (liveTokens.erase(token) == 1 && liveTokens.empty()) {
    started.store(false, std::memory_order_release);
  }
}
