/*
 * Resamples one RGB image into a rectangle of another, computing only what the target shows.
 * Weight tables for the visible columns and rows come first. Each output row then goes through the
 * vertical step into a one-row buffer, and from there through the horizontal step straight into
 * the target.
 */
#include "platform/gdiplus/scale/scaler.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdiplus/scale/coefficients.h"
#include "platform/gdiplus/scale/passes.h"
#include "platform/gdiplus/scale/passes_hwy.h"
#include "platform/gdiplus/scale/visible_span.h"

namespace gdiplus::scale {

void DrawScaled(const RgbImage& source, RgbImage& target, std::int64_t left, std::int64_t top,
                std::uint32_t width, std::uint32_t height) {
  // Zero sizes must leave before BuildCoefficients, which divides by the output size and clamps to
  // inSize - 1.
  if (source.width == 0 || source.height == 0 || width == 0 || height == 0) return;
  const Span columns = Visible(left, width, target.width);
  const Span rows = Visible(top, height, target.height);
  if (columns.empty() || rows.empty()) return;

  Coefficients horizontal =
      BuildCoefficients(source.width, width, columns.begin, columns.end - columns.begin);
  const Coefficients vertical =
      BuildCoefficients(source.height, height, rows.begin, rows.end - rows.begin);

  // Only the source columns some visible pixel reads take part in the vertical step; the
  // horizontal table is rebased onto that band.
  std::uint32_t bandBegin = source.width;
  std::uint32_t bandEnd = 0;
  for (std::uint32_t x = 0; x < horizontal.size(); ++x) {
    bandBegin = std::min(bandBegin, horizontal.first[x]);
    bandEnd = std::max(bandEnd, horizontal.first[x] + horizontal.count[x]);
  }
  // If the visible pixels read columns 100 to 219, bandEnd is 220, a first of 100 becomes 0 and
  // bandBytes is 360.
  for (std::uint32_t& first : horizontal.first) first -= bandBegin;
  const std::size_t bandBytes = static_cast<std::size_t>(bandEnd - bandBegin) * 3;

  std::vector<std::uint8_t> band(bandBytes);
  for (std::uint32_t y = 0; y < vertical.size(); ++y) {
    const std::uint8_t* topRow = source.row(vertical.first[y]) + std::size_t{bandBegin} * 3;
    const std::uint8_t* line = topRow;
    // A single tap has weight one: the source row is the result.
    if (vertical.count[y] > 1) {
      VerticalPassFast(topRow, source.stride(), vertical.WeightsOf(y), vertical.count[y], bandBytes,
                       band.data());
      line = band.data();
    }
    // The sum is signed 64-bit because top may be negative: with top -5 and rows.begin 5, y = 0
    // lands on target row 0.
    std::uint8_t* out = target.row(static_cast<std::uint32_t>(top + rows.begin + y)) +
                        static_cast<std::size_t>(left + columns.begin) * 3;
    HorizontalPassFast(line, bandBytes, horizontal, out);
  }
}

}  // namespace gdiplus::scale
