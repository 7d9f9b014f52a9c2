#include "platform/gdiplus/decode/jxl/jxl_runner.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/gdiplus/threads/shares.h"

namespace gdiplus {

JxlParallelRetCode RunJxlOnShares(void*, void* jpegxl_opaque, JxlParallelRunInit init,
                                  JxlParallelRunFunction func, std::uint32_t start,
                                  std::uint32_t end) {
  if (end <= start) return 0;
  const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, threads::kMaxShares);
  const unsigned shares = std::min<std::uint32_t>(cores, end - start);
  // libjxl sizes its per-thread scratch here: every share below is one thread id.
  if (const JxlParallelRetCode ret = init(jpegxl_opaque, shares); ret != 0) return ret;
  // Tasks differ in cost (a group of detail against a flat one): each share takes the next
  // task left rather than a fixed stretch.
  std::atomic<std::uint64_t> next{start};
  const Status status = threads::RunShares(shares, [&](unsigned share) {
    for (std::uint64_t task = next++; task < end; task = next++) {
      func(jpegxl_opaque, static_cast<std::uint32_t>(task), share);
    }
    return Ok;
  });
  return status == Ok ? 0 : JXL_PARALLEL_RET_RUNNER_ERROR;
}

}  // namespace gdiplus
