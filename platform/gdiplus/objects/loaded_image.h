// An image loaded from a file: its worker has read and checked the header; the pixels are
// decoded there each time the image is drawn, at the size the drawing needs, and only the
// drawn pixels come back.
#pragma once

#include <memory>

#include "platform/gdiplus/objects/image_object.h"
#include "platform/gdiplus/remote/decoder_session.h"

namespace gdiplus {

class LoadedImage final : public GpImage, public ImageObject {
 public:
  // `permissions`: the source file's mode bits, of which a copy keeps the read and write ones.
  LoadedImage(std::shared_ptr<const remote::DecoderSession> source, std::uint32_t permissions);

  std::uint32_t Width() const override;
  std::uint32_t Height() const override;
  Resolution Dpi() const override;
  Inheritance HandedOn() const override { return handedOn_; }
  Status DrawInto(RgbImage& target, std::int64_t left, std::int64_t top, std::uint32_t width,
                  std::uint32_t height) override;

 private:
  std::shared_ptr<const remote::DecoderSession> source_;
  Inheritance handedOn_;
};

}  // namespace gdiplus
