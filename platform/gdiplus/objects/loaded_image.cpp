/*
 * Opens an image file and answers for it through a decoder session. Loading narrows the path,
 * opens the file, opens a session on its descriptor and wraps that in the image object. Size and
 * resolution then come from the header the session holds, while each drawing is a new request to
 * the worker.
 */
#include "platform/gdiplus/objects/loaded_image.h"

#include <string>
#include <utility>

#include "platform/gdiplus/file/path.h"
#include "platform/gdiplus/file/source_file.h"
#include "platform/gdiplus/objects/library.h"
#include "platform/gdiplus/orientation.h"

namespace gdiplus {

LoadedImage::LoadedImage(std::shared_ptr<const remote::DecoderSession> source,
                         std::uint32_t permissions)
    : source_(std::move(source)) {
  // Copied from the member, as the parameter has been moved from. A bitmap that takes this on
  // keeps the worker alive after the image is deleted.
  handedOn_.source = source_;
  // A mode of 0755 becomes 0644.
  handedOn_.permissions = permissions & kNewFilePermissions;
}

std::uint32_t LoadedImage::Width() const {
  const remote::SourceHeader& h = source_->header();
  return OrientedWidth(h.width, h.height, h.orientation);
}

std::uint32_t LoadedImage::Height() const {
  const remote::SourceHeader& h = source_->header();
  return OrientedHeight(h.width, h.height, h.orientation);
}

// Stored per stored axis: a quarter turn swaps them with the width and height.
Resolution LoadedImage::Dpi() const {
  const remote::SourceHeader& h = source_->header();
  // Stored as 300 x 150 with orientation 6, the image reports 150 x 300.
  if (OrientationSwapsAxes(h.orientation)) return Resolution{h.dpi.y, h.dpi.x};
  return h.dpi;
}

Status LoadedImage::DrawInto(RgbImage& target, std::int64_t left, std::int64_t top,
                             std::uint32_t width, std::uint32_t height) {
  // The session draws upright, so width and height go through unswapped.
  return source_->Draw(target, left, top, width, height);
}

}  // namespace gdiplus

Status GdipLoadImageFromFile(const WCHAR* filename, GpImage** image) {
  using namespace gdiplus;
  return Guarded([&] {
    std::string path;
    if (image == nullptr || !NarrowPath(filename, path)) return InvalidParameter;
    // The program opens the file, read-only; its worker reads it.
    SourceFile file;
    if (const Status status = SourceFile::Open(path, file); status != Ok) return status;
    std::shared_ptr<remote::DecoderSession> source;
    if (const Status status = remote::DecoderSession::Open(file.fd(), source); status != Ok) {
      return status;
    }
    *image = new LoadedImage(std::move(source), file.permissions());
    return Ok;
  });
}
