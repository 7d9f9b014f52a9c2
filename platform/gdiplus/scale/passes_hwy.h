// The two steps in SIMD, chosen at run time for the machine's best instruction set. They give
// exactly the bytes of the scalar steps in passes.h, which stay the reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdiplus/scale/coefficients.h"

namespace gdiplus::scale {

// Same contract as VerticalPass, without the accumulator (the sums live in registers).
void VerticalPassFast(const std::uint8_t* top, std::size_t stride, const std::int32_t* weights,
                      std::uint32_t count, std::size_t length, std::uint8_t* out);

// Same contract as HorizontalPass; `inBytes` is the length of `in`, which the vector loads
// must not read past.
void HorizontalPassFast(const std::uint8_t* in, std::size_t inBytes, const Coefficients& table,
                        std::uint8_t* out);

// The instruction sets compiled in that this processor runs, best first; the last is the
// compiler's baseline.
std::vector<std::string> SimdTargetsThisMachineRuns();
// Makes the two steps above use the named one (an empty name: the best again). False when this
// processor does not run it.
bool UseSimdTargetForTest(const std::string& name);

}  // namespace gdiplus::scale
