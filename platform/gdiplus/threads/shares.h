// Work split over rows, several threads at once: the drawing's shares of the output, the PNG
// writer's stretches. The caps on how far one call spreads are these, for both.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gdiplus/gdiplus.h"

namespace gdiplus::threads {

// Each thread holds its own buffers (a window of rows and, for TIFF, a strip and libtiff's
// own; a band and a compressed stretch for PNG): beyond eight threads the memory grows faster
// than the time falls.
constexpr unsigned kMaxShares = 8;
// Fewer rows than this are done before a thread has started.
constexpr std::uint32_t kMinRowsPerShare = 16;

// How many shares `rows` rows make: one per core, at most kMaxShares, each of at least
// kMinRowsPerShare rows; at least one.
unsigned SharesFor(std::uint32_t rows);

// Rows [begin, end) of share `index` when `rows` rows are split into `count` contiguous ones.
struct RowRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};
RowRange ShareOf(std::uint32_t rows, unsigned count, unsigned index);

// Runs share(0) .. share(count - 1), each once, on the calling thread and up to
// kMaxShares - 1 threads started for it (exceptions as in RunGuarded). A start that fails
// leaves its shares to the threads already running and the caller. Returns once every share
// has ended: Ok, or the status of the first share that failed, after which shares not yet
// begun are skipped.
using Share = std::function<Status(unsigned index)>;
Status RunShares(unsigned count, const Share& share);

}  // namespace gdiplus::threads
