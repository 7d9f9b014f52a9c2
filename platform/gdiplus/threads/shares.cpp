/*
 * Splits rows into contiguous shares and hands them out through one atomic counter, so a thread
 * that finishes early takes another share. The first failure is kept under a mutex and stops
 * further handing out.
 */
#include "platform/gdiplus/threads/shares.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/gdiplus/threads/thread.h"

namespace gdiplus::threads {

unsigned SharesFor(std::uint32_t rows) {
  // hardware_concurrency may give 0 when the count is unknown; the clamp makes that 1. With 8
  // cores, 100 rows give 100 / 16 = 6 shares.
  const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxShares);
  return std::max(1u, std::min<unsigned>(cores, rows / kMinRowsPerShare));
}

RowRange ShareOf(std::uint32_t rows, unsigned count, unsigned index) {
  // Multiplying before dividing leaves no gaps: 100 rows in 3 shares end at 33, 66 and 100.
  return {static_cast<std::uint32_t>(std::uint64_t{rows} * index / count),
          static_cast<std::uint32_t>(std::uint64_t{rows} * (index + 1) / count)};
}

Status RunShares(unsigned count, const Share& share) {
  std::atomic<unsigned> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  Status first = Ok;
  // Every thread, the caller's too, takes the next share not yet taken until none is left.
  const auto takeShares = [&]() -> Status {
    for (unsigned i = next++; i < count && !failed.load(); i = next++) {
      const Status status = RunGuarded([&] { return share(i); });
      if (status == Ok) continue;
      std::lock_guard lock(mutex);
      if (first == Ok) first = status;
      failed.store(true);
    }
    return Ok;
  };
  {
    std::array<Thread, kMaxShares - 1> helpers;
    const unsigned wanted = count > 1 ? std::min(count, kMaxShares) - 1 : 0;
    for (unsigned t = 0; t < wanted; ++t) {
      if (!helpers[t].Start(takeShares)) break;
    }
    takeShares();
  }  // the helpers are joined here
  return first;
}

}  // namespace gdiplus::threads
