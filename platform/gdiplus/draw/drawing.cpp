#include "platform/gdiplus/draw/drawing.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "platform/gdiplus/draw/row_pipe.h"
#include "platform/gdiplus/draw/turn.h"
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

}  // namespace

Drawing::Drawing(Decoder& decoder, RgbImage& target, std::int64_t left, std::int64_t top,
                 std::uint32_t width, std::uint32_t height)
    : decoder_(decoder),
      target_(target),
      left_(left),
      top_(top),
      width_(width),
      height_(height),
      axes_(AxesOf(decoder.info().orientation)) {}

Drawing::~Drawing() = default;

void Drawing::CreateScaler(std::uint32_t sourceWidth, std::uint32_t sourceHeight) {
  scaler_ = std::make_unique<scale::StreamingScaler>(sourceWidth, sourceHeight, axes_, target_,
                                                     left_, top_, width_, height_);
  footprint_.storedBytes = scaler_->Stored().pixels.size();
  footprint_.tableEntries = scaler_->TableEntries();
}

Status Drawing::Run() {
  if (std::unique_ptr<RowReader> reader = decoder_.OpenRowReader()) {
    CreateScaler(decoder_.info().width, decoder_.info().height);
    const unsigned shares = ParallelShares(decoder_, scaler_->OutputRows());
    if (const Status status = RunShares(std::move(reader), shares); status != Ok) return status;
  } else if (const Status status = RunPiped(); status != Ok) {
    return status;
  }
  return TurnAndPlace();
}

// The output rows split into contiguous shares, every share reading the source rows it needs
// through a reader of its own (the first share through `first`).
// GenericError when not one row came from the file, as a decode would fail.
Status Drawing::RunShares(std::unique_ptr<RowReader> first, unsigned shares) {
  const std::uint32_t rows = scaler_->OutputRows();
  std::vector<std::unique_ptr<RowReader>> readers(shares);
  readers[0] = std::move(first);
  for (unsigned i = 1; i < shares; ++i) readers[i] = decoder_.OpenRowReader();
  std::vector<char> decoded(shares, 0);
  footprint_.ringRows = shares * scaler_->WindowRows();
  const Status status = threads::RunShares(shares, [&](unsigned i) {
    if (readers[i] == nullptr) return GenericError;  // no reader to be had
    const threads::RowRange range = threads::ShareOf(rows, shares, i);
    ReaderRows source(*readers[i], decoder_.info().width, scaler_->WindowRows());
    const Status scaled = scaler_->Run(source, range.begin, range.end);
    decoded[i] = source.decodedAny();
    return scaled;
  });
  if (status != Ok) return status;
  return std::find(decoded.begin(), decoded.end(), 1) != decoded.end() ? Ok : GenericError;
}

// The decoder on a thread of its own, the scaler here, the pipe between them.
Status Drawing::RunPiped() {
  // The decoder works on the stored pixels, which for a quarter turn lie the other way.
  const std::uint32_t minWidth = DecodeAtLeast(axes_.transposed ? height_ : width_);
  const std::uint32_t minHeight = DecodeAtLeast(axes_.transposed ? width_ : height_);
  // With no thread for the decoder it runs first, on this thread, into a ring that holds
  // every row, and the scaler reads them afterwards: the same rows, more memory.
  bool holdEveryRow = false;
  RowPipe pipe([&](std::uint32_t sourceWidth, std::uint32_t sourceHeight) {
    CreateScaler(sourceWidth, sourceHeight);
    return holdEveryRow ? std::max(sourceHeight, scaler_->WindowRows()) : scaler_->WindowRows();
  });
  Status decoded = GenericError;
  const threads::Work decode = [&] {
    decoded = threads::RunGuarded([&] { return decoder_.Decode(pipe, minWidth, minHeight); });
    pipe.Close(decoded);
    return Ok;
  };
  threads::Thread decoding;
  if (!decoding.Start(decode)) {
    holdEveryRow = true;
    decode();
  }
  Status scaled = GenericError;
  try {
    scaled = pipe.WaitForBegin() ? scaler_->Run(pipe) : GenericError;
  } catch (...) {
    pipe.Cancel();
    decoding.Join();
    throw;
  }
  // Rows below the last one the scaler read are still decoded (the decode's outcome counts),
  // but into a ring nobody reads any more.
  pipe.Release(std::numeric_limits<std::uint32_t>::max());
  if (scaled != Ok) pipe.Cancel();
  decoding.Join();
  footprint_.ringRows = pipe.Capacity();
  return decoded != Ok ? decoded : scaled;
}

// A source stored turned: the visible part of its scaled result, still as stored, is turned
// upright into place.
Status Drawing::TurnAndPlace() {
  if (!axes_.upright()) {
    TurnInto(scaler_->Stored(), axes_, target_, scaler_->PlacedLeft(), scaler_->PlacedTop());
  }
  return Ok;
}

Status DrawStreamed(Decoder& decoder, RgbImage& target, std::int64_t left, std::int64_t top,
                    std::uint32_t width, std::uint32_t height) {
  return Drawing(decoder, target, left, top, width, height).Run();
}

}  // namespace gdiplus
