// An image loaded from a file: the header has been read and checked, the pixels are decoded
// each time the image is drawn, at the size the drawing needs.
#pragma once

#include <memory>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/objects/image_object.h"

namespace gdiplus {

class LoadedImage final : public GpImage, public ImageObject {
 public:
  // `permissions`: the source file's mode bits, of which a copy keeps the read and write ones.
  LoadedImage(std::unique_ptr<Decoder> decoder, std::uint32_t permissions);

  std::uint32_t Width() const override;
  std::uint32_t Height() const override;
  Resolution Dpi() const override;
  Inheritance HandedOn() const override { return handedOn_; }
  Status DrawInto(RgbImage& target, std::int64_t left, std::int64_t top, std::uint32_t width,
                  std::uint32_t height) override;

 private:
  void TakeRecord();

  std::unique_ptr<Decoder> decoder_;
  Inheritance handedOn_;
};

}  // namespace gdiplus
