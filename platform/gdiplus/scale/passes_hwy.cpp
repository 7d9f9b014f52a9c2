// Compiled once per instruction set through Highway's foreach_target; the best one the
// processor runs is picked on first use (simd_targets.cpp says why we pick it ourselves).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/gdiplus/scale/passes_hwy.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
// clang-format off
#include <hwy/highway.h>
// clang-format on

#if HWY_ARCH_X86
#include <cpuid.h>
#endif

#include <atomic>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdiplus/scale/coefficients.h"
#include "platform/gdiplus/scale/passes.h"
#include "platform/gdiplus/scale/passes_hwy.h"

HWY_BEFORE_NAMESPACE();
namespace gdiplus::scale::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Each lane does what the scalar step does for one byte: 32-bit sums of byte times weight,
// the same rounding bias and shift, and a saturating narrowing that is the clamp to 0..255.
void VerticalPassSimd(const std::uint8_t* top, std::size_t stride, const std::int32_t* weights,
                      std::uint32_t count, std::size_t length, std::uint8_t* out) {
  const hn::ScalableTag<std::int32_t> d32;
  const hn::Rebind<std::uint8_t, decltype(d32)> d8;
  const std::size_t lanes = hn::Lanes(d32);
  const auto half = hn::Set(d32, kRoundingHalf);

  std::size_t i = 0;
  for (; i + 2 * lanes <= length; i += 2 * lanes) {
    // Two vectors at a time hide the latency of the multiply.
    auto low = half;
    auto high = half;
    const std::uint8_t* row = top + i;
    for (std::uint32_t k = 0; k < count; ++k, row += stride) {
      const auto w = hn::Set(d32, weights[k]);
      low = hn::Add(low, hn::Mul(w, hn::PromoteTo(d32, hn::LoadU(d8, row))));
      high = hn::Add(high, hn::Mul(w, hn::PromoteTo(d32, hn::LoadU(d8, row + lanes))));
    }
    hn::StoreU(hn::DemoteTo(d8, hn::ShiftRight<kPrecisionBits>(low)), d8, out + i);
    hn::StoreU(hn::DemoteTo(d8, hn::ShiftRight<kPrecisionBits>(high)), d8, out + i + lanes);
  }
  // The last few bytes of the row go the scalar way.
  if (i < length) {
    std::int32_t accumulator[kVerticalBlock];
    VerticalPass(top + i, stride, weights, count, length - i, accumulator, out + i);
  }
}

// One output pixel per step: the four lanes take R, G, B and the next pixel's R, so a tap is a
// single 4-byte load and one vector multiply-add. Storing 4 bytes spills onto the next
// output pixel, which is written right after; only the last pixel is stored byte by byte.
void HorizontalPassSimd(const std::uint8_t* in, std::size_t inBytes, const Coefficients& table,
                        std::uint8_t* out) {
#if HWY_TARGET == HWY_SCALAR
  // One lane only: this target is the scalar step itself.
  (void)inBytes;
  HorizontalPass(in, table, out);
#else
  const hn::FixedTag<std::int32_t, 4> d32;
  const hn::Rebind<std::uint8_t, decltype(d32)> d8;
  const auto half = hn::Set(d32, kRoundingHalf);
  for (std::uint32_t x = 0; x < table.size(); ++x) {
    const std::size_t first = table.first[x];
    const std::uint32_t count = table.count[x];
    // The last tap's load reaches one byte past its pixel.
    if ((first + count) * 3 + 1 > inBytes) {
      HorizontalPixels(in, table, x, x + 1, out);
      continue;
    }
    const std::int32_t* w = table.WeightsOf(x);
    const std::uint8_t* pixel = in + first * 3;
    auto sum = half;
    for (std::uint32_t k = 0; k < count; ++k, pixel += 3) {
      sum = hn::Add(sum, hn::Mul(hn::Set(d32, w[k]), hn::PromoteTo(d32, hn::LoadU(d8, pixel))));
    }
    const auto bytes = hn::DemoteTo(d8, hn::ShiftRight<kPrecisionBits>(sum));
    if (x + 1 < table.size()) {
      hn::StoreU(bytes, d8, out + 3 * std::size_t{x});
    } else {
      std::uint8_t last[4];
      hn::StoreU(bytes, d8, last);
      std::memcpy(out + 3 * std::size_t{x}, last, 3);
    }
  }
#endif
}

}  // namespace gdiplus::scale::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace gdiplus::scale {
namespace {

#if HWY_ARCH_X86
// What each compiled instruction set needs of the processor: the features Highway compiles it
// with (HWY_TARGET_STR in its set_macros-inl.h). The compilers' detection also checks that the
// system saves the wide registers; F16C, which clang's cannot name, is read from CPUID leaf 1.
bool HasF16c() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_F16C) != 0;
}
bool HasSsse3() { return __builtin_cpu_supports("sse2") && __builtin_cpu_supports("ssse3"); }
bool HasSse4() {
  return HasSsse3() && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("sse4.2") &&
         __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("aes");
}
bool HasAvx2() {
  return HasSse4() && __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") &&
         __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
         __builtin_cpu_supports("fma") && HasF16c();
}
bool HasAvx3() {
  return HasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
}
#endif
bool Always() { return true; }

struct Target {
  const char* name;
  bool (*runs)();
  decltype(&HWY_STATIC_DISPATCH(VerticalPassSimd)) vertical;
  decltype(&HWY_STATIC_DISPATCH(HorizontalPassSimd)) horizontal;
};

// Best first; the last is the one the compiler's baseline always runs.
constexpr Target kTargets[] = {
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_AVX3)
    {"AVX3", HasAvx3, &N_AVX3::VerticalPassSimd, &N_AVX3::HorizontalPassSimd},
#endif
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_AVX2)
    {"AVX2", HasAvx2, &N_AVX2::VerticalPassSimd, &N_AVX2::HorizontalPassSimd},
#endif
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_SSE4)
    {"SSE4", HasSse4, &N_SSE4::VerticalPassSimd, &N_SSE4::HorizontalPassSimd},
#endif
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_SSSE3)
    {"SSSE3", HasSsse3, &N_SSSE3::VerticalPassSimd, &N_SSSE3::HorizontalPassSimd},
#endif
    {"baseline", Always, &HWY_STATIC_DISPATCH(VerticalPassSimd),
     &HWY_STATIC_DISPATCH(HorizontalPassSimd)},
};

const Target* Best() {
  for (const Target& target : kTargets) {
    if (target.runs()) return &target;
  }
  return &kTargets[std::size(kTargets) - 1];
}

std::atomic<const Target*> chosen{nullptr};

const Target& Chosen() {
  const Target* target = chosen.load(std::memory_order_acquire);
  if (target == nullptr) {
    target = Best();
    chosen.store(target, std::memory_order_release);
  }
  return *target;
}

}  // namespace

void VerticalPassFast(const std::uint8_t* top, std::size_t stride, const std::int32_t* weights,
                      std::uint32_t count, std::size_t length, std::uint8_t* out) {
  Chosen().vertical(top, stride, weights, count, length, out);
}

void HorizontalPassFast(const std::uint8_t* in, std::size_t inBytes, const Coefficients& table,
                        std::uint8_t* out) {
  Chosen().horizontal(in, inBytes, table, out);
}

std::vector<std::string> SimdTargetsThisMachineRuns() {
  std::vector<std::string> names;
  for (const Target& target : kTargets) {
    if (target.runs()) names.emplace_back(target.name);
  }
  return names;
}

bool UseSimdTargetForTest(const std::string& name) {
  for (const Target& target : kTargets) {
    if (target.runs() && (name.empty() || name == target.name)) {
      chosen.store(name.empty() ? Best() : &target, std::memory_order_release);
      return true;
    }
  }
  return false;
}

}  // namespace gdiplus::scale
#endif  // HWY_ONCE
