#include <cmath>

#include "floor.h"

namespace floor_bench {
namespace {

// The product's own rule, restated here so the floor links no code of ours: the governing
// side is the box's, the other is box / governing * other in double, truncated. The box is
// square, so fitting the stored size gives the stored-orientation fit of the upright size,
// and EXIF orientation can be left out.
std::uint32_t OtherSide(std::uint32_t governing, std::uint32_t other) {
  const double product = static_cast<double>(kBoxSide) / governing * other;
  return std::isnan(product) ? 0 : static_cast<std::uint32_t>(product);
}

// Shrink-on-load leaves the scaler at least a 2x reduction of real pixels.
constexpr std::uint32_t kDecodeMargin = 2;

}  // namespace

Size MinimumDecodeSize(Size source) {
  Size fit{kBoxSide, kBoxSide};
  if (source.width > source.height) {
    fit.height = OtherSide(source.width, source.height);
  } else {
    fit.width = OtherSide(source.height, source.width);
  }
  return {kDecodeMargin * fit.width, kDecodeMargin * fit.height};
}

}  // namespace floor_bench
