// What every decoder's rows go through: a check that the decoder kept its side of the
// RowSink contract, and white padding below what it delivered.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/decode/image_buffer.h"
#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {
namespace {

// Stands between a decoder and the real sink: counts what arrives, refuses what would break
// the contract (too many rows, rows before Begin), and pads the rest.
class CheckedSink final : public RowSink {
 public:
  explicit CheckedSink(RowSink& sink) : sink_(sink) {}

  Status Begin(std::uint32_t width, std::uint32_t height, std::uint32_t bandRows) override {
    if (begun_ || width == 0 || height == 0 || bandRows == 0) return GenericError;
    begun_ = true;
    width_ = width;
    height_ = height;
    bandRows_ = std::min(bandRows, height);
    return sink_.Begin(width, height, bandRows_);
  }

  std::uint8_t* Next(std::uint32_t count) override {
    // A decoder asking for more than is left gets no room: it must stop.
    if (!begun_ || count == 0 || count > bandRows_ || count > height_ - delivered_) {
      return nullptr;
    }
    pending_ = count;
    return sink_.Next(count);
  }

  void Commit(bool decoded) override {
    if (pending_ == 0) return;
    delivered_ += pending_;
    pending_ = 0;
    decodedAny_ = decodedAny_ || decoded;
    sink_.Commit(decoded);
  }

  std::size_t Stride() const override { return sink_.Stride(); }

  Status Finish() {
    if (!begun_) return GenericError;
    while (delivered_ < height_) {
      const std::uint32_t count = std::min(bandRows_, height_ - delivered_);
      std::uint8_t* rows = Next(count);
      if (rows == nullptr) return GenericError;
      FillWhite(rows, count, Stride(), std::size_t{width_} * 3);
      Commit(false);
    }
    return decodedAny_ ? Ok : GenericError;
  }

 private:
  RowSink& sink_;
  bool begun_ = false;
  bool decodedAny_ = false;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::uint32_t bandRows_ = 1;
  std::uint32_t delivered_ = 0;
  std::uint32_t pending_ = 0;
};

}  // namespace

Status DeliverWhole(RowSink& sink, const RgbImage& image, bool decoded) {
  if (const Status status = sink.Begin(image.width, image.height, 1); status != Ok) {
    return status;
  }
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::uint8_t* out = sink.Next(1);
    if (out == nullptr) break;
    std::memcpy(out, image.row(y), image.stride());
    sink.Commit(decoded);
  }
  return Ok;
}

namespace {

// The file read ahead of the codec for as long as one decode runs.
class ReadingAhead {
 public:
  explicit ReadingAhead(SourceFile* file) : file_(file) {
    if (file_ != nullptr) file_->StartReadingAhead();
  }
  ~ReadingAhead() {
    if (file_ != nullptr) file_->StopReadingAhead();
  }
  ReadingAhead(const ReadingAhead&) = delete;
  ReadingAhead& operator=(const ReadingAhead&) = delete;

 private:
  SourceFile* const file_;
};

}  // namespace

Status Decoder::Decode(RowSink& sink, std::uint32_t minWidth, std::uint32_t minHeight) {
  CheckedSink checked(sink);
  Status status = Ok;
  {
    const ReadingAhead ahead(FileReadInOrder());
    status = DecodeRows(checked, minWidth, minHeight);
  }
  if (status != Ok) return status;
  return checked.Finish();
}

}  // namespace gdiplus
