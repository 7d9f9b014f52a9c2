#include "platform/gdiplus/scale/streaming_scaler.h"

#include <algorithm>
#include <cstring>

#include "platform/gdiplus/scale/mirrored_rows.h"
#include "platform/gdiplus/scale/passes_hwy.h"
#include "platform/gdiplus/scale/visible_span.h"

namespace gdiplus::scale {
namespace {

// The table of the visible span of one upright axis, in the stored order along the stored
// axis that lies on it: read from the far end when that axis runs against the upright one.
Coefficients Table(std::uint32_t inSize, std::uint32_t outSize, Span visible, bool reversed) {
  Coefficients table =
      BuildCoefficients(inSize, outSize, visible.begin, visible.end - visible.begin);
  return reversed ? Mirrored(table, inSize) : table;
}

std::vector<std::uint32_t> StillNeeded(const Coefficients& table) {
  std::vector<std::uint32_t> needed(table.size() + 1, UINT32_MAX);
  for (std::uint32_t i = table.size(); i-- > 0;) {
    needed[i] = std::min(needed[i + 1], table.first[i]);
  }
  return needed;
}

}  // namespace

StreamingScaler::StreamingScaler(std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                                 StoredAxes axes, RgbImage& target, std::int64_t left,
                                 std::int64_t top, std::uint32_t width, std::uint32_t height)
    : sourceWidth_(sourceWidth), target_(target) {
  const Span columns = Visible(left, width, target.width);
  const Span rows = Visible(top, height, target.height);
  empty_ = sourceWidth == 0 || sourceHeight == 0 || columns.empty() || rows.empty();
  if (empty_) return;
  verticalFirst_ = !axes.transposed;
  direct_ = axes.upright();
  placedLeft_ = left + columns.begin;
  placedTop_ = top + rows.begin;
  if (direct_) {
    directTop_ = static_cast<std::uint32_t>(placedTop_);
    directColumnOffset_ = static_cast<std::size_t>(placedLeft_) * 3;
  }
  if (verticalFirst_) {
    // Upright, mirrored or turned half round: the stored axes lie along the upright ones.
    columns_ = Table(sourceWidth, width, columns, axes.xReversed);
    rows_ = Table(sourceHeight, height, rows, axes.yReversed);
  } else {
    // Turned a quarter: the upright vertical step runs along the stored rows, so here it
    // comes first, on each row as it arrives; the upright horizontal step then runs down the
    // reduced rows. The arithmetic and its order are those of the upright image.
    columns_ = Table(sourceWidth, height, rows, axes.xReversed);
    rows_ = Table(sourceHeight, width, columns, axes.yReversed);
  }
  if (!direct_) {
    stored_.width = columns_.size();
    stored_.height = rows_.size();
    stored_.pixels.resize(stored_.stride() * stored_.height);
  }
  stillNeeded_ = StillNeeded(rows_);
  if (verticalFirst_) {
    // Only the source columns some output pixel reads take part in the vertical step; the
    // horizontal table is rebased onto that band.
    bandBegin_ = sourceWidth;
    bandEnd_ = 0;
    for (std::uint32_t x = 0; x < columns_.size(); ++x) {
      bandBegin_ = std::min(bandBegin_, columns_.first[x]);
      bandEnd_ = std::max(bandEnd_, columns_.first[x] + columns_.count[x]);
    }
    for (std::uint32_t& first : columns_.first) first -= bandBegin_;
    windowRows_ = rows_.stride;
  } else {
    windowRows_ = 1;  // reduced one source row at a time
  }
}

Status StreamingScaler::Run(RowSource& rows, std::uint32_t begin, std::uint32_t end) {
  end = std::min(end, OutputRows());
  if (begin >= end) return Ok;
  // Rows above the first this range reads are given back at once: a drawing clipped at the
  // top starts deep in the source, and a bounded source must not wait for them to be read.
  rows.Release(rows_.first[begin]);
  if (direct_) return RunVerticalFirst(rows, target_, directTop_, directColumnOffset_, begin, end);
  return verticalFirst_ ? RunVerticalFirst(rows, stored_, 0, 0, begin, end)
                        : RunHorizontalFirst(rows, stored_, begin, end);
}

// Output row y of `out` (from outTop on) from the source rows its vertical window spans.
Status StreamingScaler::RunVerticalFirst(RowSource& rows, RgbImage& out, std::uint32_t outTop,
                                         std::size_t columnOffset, std::uint32_t begin,
                                         std::uint32_t end) {
  const std::size_t bandBytes = static_cast<std::size_t>(bandEnd_ - bandBegin_) * 3;
  std::vector<std::uint8_t> band(bandBytes);
  for (std::uint32_t y = begin; y < end; ++y) {
    const std::uint8_t* window = rows.Rows(rows_.first[y], rows_.count[y]);
    if (window == nullptr) return rows.Failure();
    const std::uint8_t* line = window + std::size_t{bandBegin_} * 3;
    // A single tap has weight one: the source row is the result.
    if (rows_.count[y] > 1) {
      VerticalPassFast(line, rows.Stride(), rows_.WeightsOf(y), rows_.count[y], bandBytes,
                       band.data());
      line = band.data();
    }
    HorizontalPassFast(line, bandBytes, columns_, out.row(outTop + y) + columnOffset);
    rows.Release(stillNeeded_[y + 1]);
  }
  return Ok;
}

// Each source row is first reduced along itself into a small ring; each output row is then
// the vertical step over the reduced rows its window spans.
Status StreamingScaler::RunHorizontalFirst(RowSource& rows, RgbImage& out, std::uint32_t begin,
                                           std::uint32_t end) {
  const std::size_t reducedBytes = std::size_t{columns_.size()} * 3;
  const std::size_t sourceBytes = std::size_t{sourceWidth_} * 3;
  MirroredRows reduced(rows_.stride, reducedBytes);
  std::uint32_t nextReduced = rows_.first[begin];
  for (std::uint32_t y = begin; y < end; ++y) {
    const std::uint32_t first = rows_.first[y];
    const std::uint32_t end = first + rows_.count[y];
    for (; nextReduced < end; ++nextReduced) {
      const std::uint8_t* source = rows.Rows(nextReduced, 1);
      if (source == nullptr) return rows.Failure();
      if (nextReduced >= first) {
        HorizontalPassFast(source, sourceBytes, columns_, reduced.At(nextReduced));
        reduced.Mirror(nextReduced, 1);
      }
      rows.Release(nextReduced + 1);
    }
    if (rows_.count[y] > 1) {
      VerticalPassFast(reduced.At(first), reduced.stride(), rows_.WeightsOf(y), rows_.count[y],
                       reducedBytes, out.row(y));
    } else {
      std::memcpy(out.row(y), reduced.At(first), reducedBytes);
    }
  }
  return Ok;
}

}  // namespace gdiplus::scale
