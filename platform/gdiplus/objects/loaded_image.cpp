#include "platform/gdiplus/objects/loaded_image.h"

#include <string>
#include <utility>

#include "platform/gdiplus/decode/orientation.h"
#include "platform/gdiplus/file/path.h"
#include "platform/gdiplus/objects/library.h"

namespace gdiplus {

std::uint32_t LoadedImage::Width() const { return UprightSize(decoder_->info()).width; }
std::uint32_t LoadedImage::Height() const { return UprightSize(decoder_->info()).height; }

Resolution LoadedImage::Dpi() const {
  return Resolution{decoder_->info().dpiX, decoder_->info().dpiY};
}

Status LoadedImage::Pixels(std::uint32_t minWidth, std::uint32_t minHeight, RgbImage& scratch,
                           const RgbImage*& pixels) {
  const int orientation = decoder_->info().orientation;
  // The decoder works on the stored pixels, which for a quarter turn lie the other way.
  if (OrientationSwapsAxes(orientation)) std::swap(minWidth, minHeight);
  if (const Status status = decoder_->Decode(scratch, minWidth, minHeight); status != Ok) {
    return status;
  }
  // A decoder that hands back an inconsistent buffer must not make the scaler read past it.
  if (scratch.width == 0 || scratch.height == 0 ||
      scratch.pixels.size() != scratch.stride() * scratch.height) {
    return GenericError;
  }
  if (const Status status = ApplyOrientation(scratch, orientation); status != Ok) return status;
  pixels = &scratch;
  return Ok;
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
