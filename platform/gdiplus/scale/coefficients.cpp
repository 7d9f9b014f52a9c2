#include "platform/gdiplus/scale/coefficients.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdiplus/scale/kernel.h"

namespace gdiplus::scale {
namespace {

// Rounds a window's weights to fixed point so that they sum to exactly kWeightOne: the
// rounding error goes to the largest weight, where it matters least. Without this a flat
// image would come out a shade lighter or darker.
void Quantise(const double* real, std::size_t count, double total, std::int32_t* fixed) {
  std::int64_t sum = 0;
  std::size_t largest = 0;
  for (std::size_t k = 0; k < count; ++k) {
    fixed[k] = static_cast<std::int32_t>(std::lround(real[k] / total * kWeightOne));
    sum += fixed[k];
    if (real[k] > real[largest]) largest = k;
  }
  fixed[largest] += static_cast<std::int32_t>(kWeightOne - sum);
}

}  // namespace

Coefficients BuildCoefficients(std::uint32_t inSize, std::uint32_t outSize, std::uint32_t outBegin,
                               std::uint32_t outCount) {
  const double scale = static_cast<double>(inSize) / outSize;
  const double filterScale = std::max(scale, 1.0);
  const double support = kCubicSupport * filterScale;
  const auto windowMax =
      static_cast<std::uint32_t>(std::min<double>(std::ceil(support) * 2 + 1, inSize));

  Coefficients table;
  table.stride = windowMax;
  table.first.resize(outCount);
  table.count.resize(outCount);
  table.weights.assign(static_cast<std::size_t>(outCount) * windowMax, 0);

  std::vector<double> real(windowMax);
  for (std::uint32_t i = 0; i < outCount; ++i) {
    const double centre = (static_cast<double>(outBegin) + i + 0.5) * scale;
    // The window, clipped to the image. The pixel under the centre is always inside it and
    // carries a positive weight, so the total below is never zero.
    auto begin = static_cast<std::int64_t>(std::floor(centre - support + 0.5));
    auto end = static_cast<std::int64_t>(std::floor(centre + support + 0.5));
    begin = std::clamp<std::int64_t>(begin, 0, inSize - 1);
    end =
        std::clamp<std::int64_t>(end, begin + 1, std::min<std::int64_t>(inSize, begin + windowMax));
    const auto taps = static_cast<std::size_t>(end - begin);

    double total = 0;
    for (std::size_t k = 0; k < taps; ++k) {
      real[k] = CubicKernel((static_cast<double>(begin + k) + 0.5 - centre) / filterScale);
      total += real[k];
    }
    std::int32_t* fixed = table.weights.data() + static_cast<std::size_t>(i) * windowMax;
    Quantise(real.data(), taps, total, fixed);

    // Taps that end up with no weight (the kernel's zeros at whole distances, say) cost time
    // and change nothing; the sum stays exact because the rounding went to the largest.
    std::size_t lead = 0;
    while (lead + 1 < taps && fixed[lead] == 0) ++lead;
    std::size_t used = taps;
    while (used > lead + 1 && fixed[used - 1] == 0) --used;
    if (lead > 0) std::memmove(fixed, fixed + lead, (used - lead) * sizeof *fixed);
    std::fill(fixed + (used - lead), fixed + windowMax, 0);

    table.first[i] = static_cast<std::uint32_t>(begin + static_cast<std::int64_t>(lead));
    table.count[i] = static_cast<std::uint32_t>(used - lead);
  }
  return table;
}

Coefficients Mirrored(const Coefficients& table, std::uint32_t inSize) {
  Coefficients mirrored;
  const std::uint32_t n = table.size();
  mirrored.stride = table.stride;
  mirrored.first.resize(n);
  mirrored.count.resize(n);
  mirrored.weights.assign(table.weights.size(), 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t from = n - 1 - i;
    const std::uint32_t count = table.count[from];
    mirrored.first[i] = inSize - table.first[from] - count;
    mirrored.count[i] = count;
    const std::int32_t* weights = table.WeightsOf(from);
    std::int32_t* out = mirrored.weights.data() + static_cast<std::size_t>(i) * table.stride;
    std::reverse_copy(weights, weights + count, out);
  }
  return mirrored;
}

}  // namespace gdiplus::scale
