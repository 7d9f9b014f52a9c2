// HEIF (HEIC) and AVIF through libheif (to come): recognised by their ftyp brands, not yet
// decoded.
#include "platform/gdiplus/decode/decoders.h"

namespace gdiplus {

Status OpenHeifDecoder(SourceFile, std::unique_ptr<Decoder>&) { return UnknownImageFormat; }

}  // namespace gdiplus
