#include "platform/gdiplus/objects/loaded_image.h"

#include <string>
#include <utility>

#include "platform/gdiplus/draw/drawing.h"
#include "platform/gdiplus/file/path.h"
#include "platform/gdiplus/objects/library.h"

namespace gdiplus {

LoadedImage::LoadedImage(std::unique_ptr<Decoder> decoder, std::uint32_t permissions)
    : decoder_(std::move(decoder)) {
  // Checked now, once: a profile that cannot be used is no profile.
  EmbeddedProfile profile = decoder_->info().profile;
  handedOn_.profile = colour::ColourProfile::FromIcc(std::move(profile.icc), profile.greyPixels);
  handedOn_.permissions = permissions & kNewFilePermissions;
  TakeRecord();
}

// The record as the decoder knows it: from the header, and for a PNG also what followed the
// pixels once a drawing has read them.
void LoadedImage::TakeRecord() {
  const SourceMetadata& record = decoder_->info().metadata;
  const SourceMetadata* held = handedOn_.record.get();
  const bool changed =
      held == nullptr
          ? !record.exif.empty() || !record.xmp.empty() || !record.iptc.empty()
          : held->exif.size() != record.exif.size() || held->xmp.size() != record.xmp.size();
  if (changed) handedOn_.record = std::make_shared<const SourceMetadata>(record);
}

std::uint32_t LoadedImage::Width() const { return UprightSize(decoder_->info()).width; }
std::uint32_t LoadedImage::Height() const { return UprightSize(decoder_->info()).height; }

// Stored per stored axis: a quarter turn swaps them with the width and height.
Resolution LoadedImage::Dpi() const {
  const ImageInfo& info = decoder_->info();
  if (OrientationSwapsAxes(info.orientation)) return Resolution{info.dpiY, info.dpiX};
  return Resolution{info.dpiX, info.dpiY};
}

Status LoadedImage::DrawInto(RgbImage& target, std::int64_t left, std::int64_t top,
                             std::uint32_t width, std::uint32_t height) {
  const Status status = DrawStreamed(*decoder_, target, left, top, width, height);
  TakeRecord();
  return status;
}

}  // namespace gdiplus

Status GdipLoadImageFromFile(const WCHAR* filename, GpImage** image) {
  using namespace gdiplus;
  return Guarded([&] {
    std::string path;
    if (image == nullptr || !NarrowPath(filename, path)) return InvalidParameter;
    std::unique_ptr<Decoder> decoder;
    std::uint32_t permissions = 0;
    if (const Status status = OpenDecoder(path, decoder, permissions); status != Ok) {
      return status;
    }
    *image = new LoadedImage(std::move(decoder), permissions);
    return Ok;
  });
}
