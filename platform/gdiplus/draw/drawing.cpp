#include "platform/gdiplus/draw/drawing.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/gdiplus/orientation.h"
#include "platform/gdiplus/draw/row_pipe.h"
#include "platform/gdiplus/scale/streaming_scaler.h"
#include "platform/gdiplus/threads/shares.h"
#include "platform/gdiplus/threads/thread.h"

namespace gdiplus {
namespace {

// Shrink-on-load: the decoder may hand back a reduced image (JPEG decodes at 1/2, 1/4 or 1/8
// almost for free), but never less than twice the drawn size on either axis, so the bicubic
// prefilter still has at least a 2x reduction of real pixels to work with.
constexpr std::uint64_t kDecodeMargin = 2;

std::uint32_t DecodeAtLeast(std::uint32_t drawn) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(kDecodeMargin * drawn, std::numeric_limits<std::uint32_t>::max()));
}

// How the stored pixels lie for each EXIF orientation (orientation.h): 2 mirrors the rows,
// 3 turns half round, 4 flips, 5-8 are quarter turns with or without a mirror.
scale::StoredAxes AxesOf(int orientation) {
  switch (orientation) {
    case 2:
      return {false, true, false};
    case 3:
      return {false, true, true};
    case 4:
      return {false, false, true};
    case 5:
      return {true, false, false};
    case 6:
      return {true, false, true};
    case 7:
      return {true, true, true};
    case 8:
      return {true, true, false};
    default:
      return {};
  }
}

// `image` into `target` with its top-left corner at (left, top), clipped to the target.
void Place(const RgbImage& image, RgbImage& target, std::int64_t left, std::int64_t top) {
  const std::int64_t x0 = std::max<std::int64_t>(0, left);
  const std::int64_t x1 = std::min<std::int64_t>(target.width, left + image.width);
  const std::int64_t y0 = std::max<std::int64_t>(0, top);
  const std::int64_t y1 = std::min<std::int64_t>(target.height, top + image.height);
  if (x0 >= x1) return;
  for (std::int64_t y = y0; y < y1; ++y) {
    std::memcpy(target.row(static_cast<std::uint32_t>(y)) + x0 * 3,
                image.row(static_cast<std::uint32_t>(y - top)) + (x0 - left) * 3,
                static_cast<std::size_t>(x1 - x0) * 3);
  }
}

// A source this size or larger, of a format whose rows can be read in any order, is drawn by
// several threads at once; below it the threads would cost more than they save.
constexpr std::uint64_t kParallelMinPixels = 1u << 20;

// One thread's source rows, read on demand into a ring of the scaler's window.
class ReaderRows final : public scale::RowSource {
 public:
  ReaderRows(RowReader& reader, std::uint32_t width, std::uint32_t window)
      : reader_(reader), ring_(window, std::size_t{width} * 3) {}

  const std::uint8_t* Rows(std::uint32_t first, std::uint32_t count) override {
    next_ = std::max(next_, first);  // rows no output of this share reads are skipped
    for (; next_ < first + count; ++next_) {
      if (reader_.Read(next_, ring_.At(next_))) decodedAny_ = true;
      ring_.Mirror(next_, 1);
    }
    return ring_.At(first);
  }
  void Release(std::uint32_t) override {}
  std::size_t Stride() const override { return ring_.stride(); }
  bool decodedAny() const { return decodedAny_; }

 private:
  RowReader& reader_;
  scale::MirroredRows ring_;
  std::uint32_t next_ = 0;
  bool decodedAny_ = false;
};

unsigned ParallelShares(const Decoder& decoder, std::uint32_t outputRows) {
  const ImageInfo& info = decoder.info();
  if (std::uint64_t{info.width} * info.height < kParallelMinPixels) return 1;
  return threads::SharesFor(outputRows);
}

// The output rows split into contiguous shares, every share reading the source rows it needs
// through a reader of its own (the first share through `first`).
// GenericError when not one row came from the file, as a decode would fail.
Status RunShares(Decoder& decoder, std::unique_ptr<RowReader> first, scale::StreamingScaler& scaler,
                 unsigned shares) {
  const std::uint32_t rows = scaler.OutputRows();
  std::vector<std::unique_ptr<RowReader>> readers(shares);
  readers[0] = std::move(first);
  for (unsigned i = 1; i < shares; ++i) readers[i] = decoder.OpenRowReader();
  std::vector<char> decoded(shares, 0);
  const Status status = threads::RunShares(shares, [&](unsigned i) {
    if (readers[i] == nullptr) return OutOfMemory;
    const threads::RowRange range = threads::ShareOf(rows, shares, i);
    ReaderRows source(*readers[i], decoder.info().width, scaler.WindowRows());
    if (!scaler.Run(source, range.begin, range.end)) return OutOfMemory;
    decoded[i] = source.decodedAny();
    return Ok;
  });
  if (status != Ok) return status;
  return std::find(decoded.begin(), decoded.end(), 1) != decoded.end() ? Ok : GenericError;
}

// A source stored turned: its scaled result, still as stored, is turned upright now, at the
// target's size, and put in place.
Status TurnAndPlace(scale::StreamingScaler& scaler, int orientation, scale::StoredAxes axes,
                    RgbImage& target, std::int64_t left, std::int64_t top) {
  if (axes.upright()) return Ok;
  RgbImage& turned = scaler.Stored();
  if (const Status status = ApplyOrientation(turned, orientation); status != Ok) return status;
  Place(turned, target, left, top);
  return Ok;
}

}  // namespace

Status DrawStreamed(Decoder& decoder, RgbImage& target, std::int64_t left, std::int64_t top,
                    std::uint32_t width, std::uint32_t height) {
  const int orientation = decoder.info().orientation;
  const scale::StoredAxes axes = AxesOf(orientation);
  // The decoder works on the stored pixels, which for a quarter turn lie the other way.
  const std::uint32_t minWidth = DecodeAtLeast(axes.transposed ? height : width);
  const std::uint32_t minHeight = DecodeAtLeast(axes.transposed ? width : height);

  std::unique_ptr<scale::StreamingScaler> scaler;
  if (std::unique_ptr<RowReader> reader = decoder.OpenRowReader()) {
    const ImageInfo& info = decoder.info();
    scaler = std::make_unique<scale::StreamingScaler>(info.width, info.height, axes, target, left,
                                                      top, width, height);
    const unsigned shares = ParallelShares(decoder, scaler->OutputRows());
    if (const Status status = RunShares(decoder, std::move(reader), *scaler, shares);
        status != Ok) {
      return status;
    }
    return TurnAndPlace(*scaler, orientation, axes, target, left, top);
  }
  // With no thread for the decoder it runs first, on this thread, into a ring that holds
  // every row, and the scaler reads them afterwards: the same rows, more memory.
  bool holdEveryRow = false;
  RowPipe pipe([&](std::uint32_t sourceWidth, std::uint32_t sourceHeight) {
    scaler = std::make_unique<scale::StreamingScaler>(sourceWidth, sourceHeight, axes, target, left,
                                                      top, width, height);
    return holdEveryRow ? std::max(sourceHeight, scaler->WindowRows()) : scaler->WindowRows();
  });
  Status decoded = GenericError;
  const threads::Work decode = [&] {
    decoded = threads::RunGuarded([&] { return decoder.Decode(pipe, minWidth, minHeight); });
    pipe.Close();
    return Ok;
  };
  threads::Thread decoding;
  if (!decoding.Start(decode)) {
    holdEveryRow = true;
    decode();
  }
  bool complete = false;
  try {
    complete = pipe.WaitForBegin() && scaler->Run(pipe);
  } catch (...) {
    pipe.Cancel();
    decoding.Join();
    throw;
  }
  // Rows below the last one the scaler read are still decoded (the decode's outcome counts),
  // but into a ring nobody reads any more.
  pipe.Release(std::numeric_limits<std::uint32_t>::max());
  if (!complete) pipe.Cancel();
  decoding.Join();
  if (decoded != Ok) return decoded;
  if (!complete) return GenericError;
  return TurnAndPlace(*scaler, orientation, axes, target, left, top);
}

}  // namespace gdiplus
