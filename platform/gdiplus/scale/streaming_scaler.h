// The bicubic scaler over a source that arrives row by row: it keeps only the ring of rows
// its vertical window spans and writes each output row as soon as that window is complete,
// so the source is never held whole. A source stored turned or mirrored is scaled as stored,
// only the part that lands in the target, with the tables read from the ends that make the
// result exactly the bytes of turning the whole source upright first and scaling it with
// DrawScaled (scaler.h); the caller then only has to turn that small result and place it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/orientation.h"
#include "platform/gdiplus/rgb_image.h"
#include "platform/gdiplus/scale/coefficients.h"
#include "platform/gdiplus/scale/row_source.h"

namespace gdiplus::scale {

class StreamingScaler {
 public:
  // Plans scaling a stored sourceWidth x sourceHeight image that shows upright as `axes` say
  // to an upright width x height with its top-left corner at (left, top) of `target`; only
  // what falls inside the target is computed. An upright source is drawn straight into the
  // target; any other into Stored(), still as stored, for the caller to turn and place at
  // (PlacedLeft(), PlacedTop()). Throws std::bad_alloc when its tables do not fit in memory.
  StreamingScaler(std::uint32_t sourceWidth, std::uint32_t sourceHeight, StoredAxes axes,
                  RgbImage& target, std::int64_t left, std::int64_t top, std::uint32_t width,
                  std::uint32_t height);

  // The most source rows one step reads at once: what a RowSource must hold.
  std::uint32_t WindowRows() const { return windowRows_; }
  // Output pixels the two coefficient tables cover: the visible part of each axis.
  std::uint64_t TableEntries() const { return std::uint64_t{columns_.size()} + rows_.size(); }

  // Reads the source through `rows` and scales it. The source's status (GenericError when
  // it gave none), with the result partly drawn, when the rows stopped coming.
  Status Run(RowSource& rows) { return Run(rows, 0, OutputRows()); }

  // Only output rows [begin, end) of the OutputRows() this scaling makes, reading source rows
  // from FirstSourceRow(begin) on: disjoint ranges can run at once, each over its own source.
  // The rows above FirstSourceRow(begin) are released before the first is asked for.
  Status Run(RowSource& rows, std::uint32_t begin, std::uint32_t end);
  std::uint32_t OutputRows() const { return empty_ ? 0 : rows_.size(); }
  std::uint32_t FirstSourceRow(std::uint32_t begin) const {
    return begin < rows_.size() ? rows_.first[begin] : 0;
  }

  // The visible part of the scaled image in the stored orientation, when the source is not
  // upright, and where its upright form goes in the target.
  const RgbImage& Stored() const { return stored_; }
  std::int64_t PlacedLeft() const { return placedLeft_; }
  std::int64_t PlacedTop() const { return placedTop_; }

 private:
  Status RunVerticalFirst(RowSource& rows, RgbImage& out, std::uint32_t outTop,
                          std::size_t columnOffset, std::uint32_t begin, std::uint32_t end);
  Status RunHorizontalFirst(RowSource& rows, RgbImage& out, std::uint32_t begin, std::uint32_t end);

  std::uint32_t sourceWidth_;
  RgbImage& target_;
  RgbImage stored_;
  bool empty_ = false;
  bool direct_ = false;  // upright source: rows go straight into the target
  bool verticalFirst_ = true;
  std::uint32_t directTop_ = 0;
  std::size_t directColumnOffset_ = 0;
  std::int64_t placedLeft_ = 0;
  std::int64_t placedTop_ = 0;

  Coefficients columns_;  // along the stored rows
  Coefficients rows_;     // down the stored columns
  std::uint32_t bandBegin_ = 0;
  std::uint32_t bandEnd_ = 0;
  std::uint32_t windowRows_ = 1;
  // For each output row, the lowest source row it or any later one reads.
  std::vector<std::uint32_t> stillNeeded_;
};

}  // namespace gdiplus::scale
