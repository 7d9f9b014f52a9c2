#include "platform/gdiplus/objects/encode_copy.h"

namespace gdiplus {

Status EncodeCopy(const EncoderEntry& encoder, const Surface& surface, ByteSink& sink) {
  const remote::DecoderSession* source = surface.inherited.source.get();
  const bool hasProfile = source != nullptr && !source->icc().empty();
  const bool keepsProfile =
      hasProfile && source->profileFitsRgbCopy() && encoder.encodeCarrying != nullptr;
  // The source's record as this copy carries it; none for a format that carries none.
  CopyRecord record;
  if (source != nullptr && encoder.encodeCarrying != nullptr) {
    const CopyFacts copy{surface.pixels.width, surface.pixels.height, surface.dpi};
    if (const Status status = source->RecordFor(copy, record); status != Ok) return status;
  }
  const RgbImage* pixels = &surface.pixels;
  // Converted at the target's size, into a copy: the bitmap keeps its numbers for the next save.
  RgbImage srgb;
  if (hasProfile && !keepsProfile) {
    if (const Status status = source->ToSrgb(surface.pixels, srgb); status != Ok) return status;
    pixels = &srgb;
  }
  if (!keepsProfile && record.empty()) return encoder.encode(*pixels, surface.dpi, sink);
  const Carried carried{keepsProfile ? source->icc() : IccProfileBytes{}, record.exif, record.xmp,
                        record.iptc};
  return encoder.encodeCarrying(*pixels, surface.dpi, sink, carried);
}

}  // namespace gdiplus
