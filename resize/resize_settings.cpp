#include "resize/resize_settings.h"

#include <cmath>

namespace {

// The governing setting is read as its unsigned 32 bits; the quotient is taken first and
// then multiplied, each rounded in double precision, so 800 / 97 * 97 gives 799.99... and
// truncates to 799. Both operands are non-negative, so truncation rounds down, and the result
// never exceeds the unsigned setting: its low 32 bits are the whole value.
std::int32_t ScaleOtherSide(std::int32_t setting, std::uint32_t governingSide,
                            std::uint32_t otherSide) {
  const double a = static_cast<double>(static_cast<std::uint32_t>(setting));
  const double quotient = a / static_cast<double>(governingSide);
  const double product = quotient * static_cast<double>(otherSide);
  if (std::isnan(product)) return 0;  // 0 / 0: a source of 0 x 0
  const auto truncated = static_cast<std::uint64_t>(product);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(truncated));
}

}  // namespace

TargetSize ComputeTargetSize(std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                             const ResizeSettings& settings) {
  if (settings.preserveRatio == 0) return {settings.width, settings.height};
  if (sourceWidth > sourceHeight) {
    return {settings.width, ScaleOtherSide(settings.width, sourceWidth, sourceHeight)};
  }
  return {ScaleOtherSide(settings.height, sourceHeight, sourceWidth), settings.height};
}
