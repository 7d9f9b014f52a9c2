#include "platform/gdiplus/objects/encode_copy.h"

namespace gdiplus {

Status EncodeCopy(const EncoderEntry& encoder, const Surface& surface, ByteSink& sink) {
  const colour::ColourProfile* profile = surface.inherited.profile.get();
  if (profile == nullptr) return encoder.encode(surface.pixels, surface.dpi, sink);
  if (profile->fitsRgbCopy() && encoder.encodeWithProfile != nullptr) {
    return encoder.encodeWithProfile(surface.pixels, surface.dpi, sink, profile->icc());
  }
  // Converted at the target's size, into a copy: the bitmap keeps its numbers for the next save.
  RgbImage srgb;
  if (const Status status = profile->ToSrgb(surface.pixels, srgb); status != Ok) return status;
  return encoder.encode(srgb, surface.dpi, sink);
}

}  // namespace gdiplus
