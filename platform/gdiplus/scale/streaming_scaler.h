// The bicubic scaler over a source that arrives row by row: it keeps only the ring of rows
// its vertical window spans and writes each output row as soon as that window is complete,
// so the source is never held whole. A source stored turned or mirrored is scaled as stored,
// to the target's size, with the tables read from the ends that make the result exactly the
// bytes of turning the whole source upright first and scaling it with DrawScaled (scaler.h);
// the caller then only has to turn the small result.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/rgb_image.h"
#include "platform/gdiplus/scale/coefficients.h"
#include "platform/gdiplus/scale/row_source.h"

namespace gdiplus::scale {

// How the stored axes lie against the upright ones: whether the stored rows are the upright
// columns (a quarter turn), and whether each stored axis runs against its upright one.
struct StoredAxes {
  bool transposed = false;
  bool xReversed = false;
  bool yReversed = false;
  bool upright() const { return !transposed && !xReversed && !yReversed; }
};

class StreamingScaler {
 public:
  // Plans scaling a stored sourceWidth x sourceHeight image that shows upright as `axes` say
  // to an upright width x height. An upright source is drawn with its top-left corner at
  // (left, top) of `target`, only what falls inside it computed; any other is scaled whole
  // into Stored(), for the caller to turn and place. Throws std::bad_alloc when its tables do
  // not fit in memory.
  StreamingScaler(std::uint32_t sourceWidth, std::uint32_t sourceHeight, StoredAxes axes,
                  RgbImage& target, std::int64_t left, std::int64_t top, std::uint32_t width,
                  std::uint32_t height);

  // The most source rows one step reads at once: what a RowSource must hold.
  std::uint32_t WindowRows() const { return windowRows_; }

  // Reads the source through `rows` and scales it. False, with the result partly drawn, when
  // the rows stopped coming.
  bool Run(RowSource& rows) { return Run(rows, 0, OutputRows()); }

  // Only output rows [begin, end) of the OutputRows() this scaling makes, reading source rows
  // from FirstSourceRow(begin) on: disjoint ranges can run at once, each over its own source.
  bool Run(RowSource& rows, std::uint32_t begin, std::uint32_t end);
  std::uint32_t OutputRows() const { return empty_ ? 0 : rows_.size(); }
  std::uint32_t FirstSourceRow(std::uint32_t begin) const {
    return begin < rows_.size() ? rows_.first[begin] : 0;
  }

  // The scaled image in the stored orientation, when the source is not upright.
  RgbImage& Stored() { return stored_; }

 private:
  bool RunVerticalFirst(RowSource& rows, RgbImage& out, std::uint32_t outTop,
                        std::size_t columnOffset, std::uint32_t begin, std::uint32_t end);
  bool RunHorizontalFirst(RowSource& rows, RgbImage& out, std::uint32_t begin, std::uint32_t end);

  std::uint32_t sourceWidth_;
  RgbImage& target_;
  RgbImage stored_;
  bool empty_ = false;
  bool direct_ = false;  // upright source: rows go straight into the target
  bool verticalFirst_ = true;
  std::uint32_t directTop_ = 0;
  std::size_t directColumnOffset_ = 0;

  Coefficients columns_;  // along the stored rows
  Coefficients rows_;     // down the stored columns
  std::uint32_t bandBegin_ = 0;
  std::uint32_t bandEnd_ = 0;
  std::uint32_t windowRows_ = 1;
  // For each output row, the lowest source row it or any later one reads.
  std::vector<std::uint32_t> stillNeeded_;
};

}  // namespace gdiplus::scale
