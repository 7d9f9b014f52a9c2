#include "platform/gdiplus/objects/encode_copy.h"

#include "platform/gdiplus/metadata/copy_record.h"

namespace gdiplus {
namespace {

// The source's record as this copy carries it; empty for a format that carries none.
metadata::CopyRecord RecordFor(const EncoderEntry& encoder, const Surface& surface) {
  const SourceMetadata* source = surface.inherited.record.get();
  if (source == nullptr || encoder.encodeCarrying == nullptr) return {};
  return metadata::RecordForCopy({source->exif, source->xmp, source->iptc},
                                 {surface.pixels.width, surface.pixels.height, surface.dpi});
}

}  // namespace

Status EncodeCopy(const EncoderEntry& encoder, const Surface& surface, ByteSink& sink) {
  const colour::ColourProfile* profile = surface.inherited.profile.get();
  const metadata::CopyRecord record = RecordFor(encoder, surface);
  const bool keepsProfile =
      profile != nullptr && profile->fitsRgbCopy() && encoder.encodeCarrying != nullptr;
  const RgbImage* pixels = &surface.pixels;
  // Converted at the target's size, into a copy: the bitmap keeps its numbers for the next save.
  RgbImage srgb;
  if (profile != nullptr && !keepsProfile) {
    if (const Status status = profile->ToSrgb(surface.pixels, srgb); status != Ok) return status;
    pixels = &srgb;
  }
  if (!keepsProfile && record.empty()) return encoder.encode(*pixels, surface.dpi, sink);
  const Carried carried{keepsProfile ? profile->icc() : IccProfileBytes{}, record.exif, record.xmp,
                        record.iptc};
  return encoder.encodeCarrying(*pixels, surface.dpi, sink, carried);
}

}  // namespace gdiplus
