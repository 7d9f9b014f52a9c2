// libheif's HEVC decoding through libde265 with picture buffers of our own: each plane starts
// white (full luma, neutral chroma), so what a damaged or cut stream leaves undecoded is white
// in every decode instead of whatever the heap held. Registered ahead of libheif's own
// libde265 decoder, which hands undecoded blocks on as they lie in memory.
#pragma once

namespace gdiplus {

// Registers the decoder with libheif; once per process (heif_prepare.h). Reads no file.
void RegisterHevcDecoder();

}  // namespace gdiplus
