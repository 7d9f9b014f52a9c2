// What a copy takes from its source besides the pixels: what the numbers mean (the source's
// colour profile), the photo's own record (its EXIF, XMP and IPTC blocks, filtered by the
// source's worker when the copy is written) and who may read it (the source file's permission
// bits). A loaded image records them; a drawing of an image over the whole of a bitmap hands
// them to the bitmap, whose pixels then hold the image's numbers, and saving the bitmap
// applies them.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdiplus/remote/decoder_session.h"

namespace gdiplus {

// A file nobody asked to keep private: 0666, less the umask when it is created.
inline constexpr std::uint32_t kNewFilePermissions = 0666;

struct Inheritance {
  // The source's worker, which holds its profile and its record; null: the numbers are sRGB
  // and there is no record. It lives as long as a bitmap may still be saved with them.
  std::shared_ptr<const remote::DecoderSession> source;
  std::uint32_t permissions = kNewFilePermissions;  // read and write bits only
};

class ImageObject;
struct Surface;

// Hands `source`'s inheritance to `target` when the drawing at (left, top), width x height
// covered the whole target; a drawing over part of it leaves the target's as it was.
void InheritIfCovered(const ImageObject& source, Surface& target, std::int64_t left,
                      std::int64_t top, std::uint32_t width, std::uint32_t height);

}  // namespace gdiplus
