// A decoder's rows collected into one image: the reference the streaming drawing is checked
// against, and what the decoder tests and fuzz targets look at. The layer itself never holds
// a source whole.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/decode/image_buffer.h"
#include "platform/gdiplus/decode/row_sink.h"
#include "platform/gdiplus/rgb_image.h"

namespace test_support {

class ImageSink final : public gdiplus::RowSink {
 public:
  explicit ImageSink(gdiplus::RgbImage& image) : image_(image) {}

  Status Begin(std::uint32_t width, std::uint32_t height, std::uint32_t) override {
    return gdiplus::AllocateWhite(image_, width, height);
  }
  std::uint8_t* Next(std::uint32_t count) override {
    std::uint8_t* rows = image_.row(next_);
    next_ += count;
    return rows;
  }
  void Commit(bool) override {}
  std::size_t Stride() const override { return image_.stride(); }

 private:
  gdiplus::RgbImage& image_;
  std::uint32_t next_ = 0;
};

// Decoder::Decode into one image; `out` is left as it was on failure.
inline Status DecodeWhole(gdiplus::Decoder& decoder, gdiplus::RgbImage& out, std::uint32_t minWidth,
                          std::uint32_t minHeight) {
  gdiplus::RgbImage image;
  ImageSink sink(image);
  const Status status = decoder.Decode(sink, minWidth, minHeight);
  if (status != Ok) return status;
  out = std::move(image);
  return Ok;
}

}  // namespace test_support
