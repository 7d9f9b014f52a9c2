// libjxl's work spread over the layer's own threads: its parallel runner interface on top of
// threads::RunShares, so a thread that cannot be had leaves its work to the others (never
// std::terminate, as libjxl's own runner, which starts std::threads, would).
#pragma once

#include <jxl/parallel_runner.h>

#include <cstdint>

namespace gdiplus {

// Runs func over [start, end) on the caller and up to threads::kMaxShares - 1 helpers; each
// helper is one of libjxl's thread ids for the whole call. Pass with a null runner_opaque.
JxlParallelRetCode RunJxlOnShares(void* runner_opaque, void* jpegxl_opaque, JxlParallelRunInit init,
                                  JxlParallelRunFunction func, std::uint32_t start,
                                  std::uint32_t end);

}  // namespace gdiplus
