// libheif's HEVC decoding through hevc_stream.h, registered ahead of libheif's own libde265
// decoder, which hands blocks a damaged stream left undecoded on as they lie in memory.
#pragma once

namespace gdiplus {

// Registers the decoder with libheif; once per process (heif_prepare.h). Reads no file.
void RegisterHevcDecoder();

}  // namespace gdiplus
