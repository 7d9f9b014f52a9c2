#include "platform/gdiplus/decode/decoders.h"

namespace gdiplus {

// Not yet available: the format is recognised but not decoded.
Status OpenJpegDecoder(SourceFile, std::unique_ptr<Decoder>& decoder) {
  decoder.reset();
  return UnknownImageFormat;
}

}  // namespace gdiplus
