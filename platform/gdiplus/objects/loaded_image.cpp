#include "platform/gdiplus/objects/loaded_image.h"

#include <string>
#include <utility>

#include "platform/gdiplus/draw/drawing.h"
#include "platform/gdiplus/file/path.h"
#include "platform/gdiplus/objects/library.h"

namespace gdiplus {

std::uint32_t LoadedImage::Width() const { return UprightSize(decoder_->info()).width; }
std::uint32_t LoadedImage::Height() const { return UprightSize(decoder_->info()).height; }

Resolution LoadedImage::Dpi() const {
  return Resolution{decoder_->info().dpiX, decoder_->info().dpiY};
}

Status LoadedImage::DrawInto(RgbImage& target, std::int64_t left, std::int64_t top,
                             std::uint32_t width, std::uint32_t height) {
  return DrawStreamed(*decoder_, target, left, top, width, height);
}

}  // namespace gdiplus

Status GdipLoadImageFromFile(const WCHAR* filename, GpImage** image) {
  using namespace gdiplus;
  return Guarded([&] {
    std::string path;
    if (image == nullptr || !NarrowPath(filename, path)) return InvalidParameter;
    std::unique_ptr<Decoder> decoder;
    if (const Status status = OpenDecoder(path, decoder); status != Ok) return status;
    *image = new LoadedImage(std::move(decoder));
    return Ok;
  });
}
