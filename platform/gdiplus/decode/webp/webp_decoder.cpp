// WebP through libwebp (to come): recognised by its RIFF form type, not yet decoded.
#include "platform/gdiplus/decode/decoders.h"

namespace gdiplus {

Status OpenWebpDecoder(SourceFile, std::unique_ptr<Decoder>&) { return UnknownImageFormat; }

}  // namespace gdiplus
