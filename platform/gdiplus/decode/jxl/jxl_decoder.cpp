// JPEG XL through libjxl (to come): recognised by its codestream and container signatures,
// not yet decoded.
#include "platform/gdiplus/decode/decoders.h"

namespace gdiplus {

Status OpenJxlDecoder(SourceFile, std::unique_ptr<Decoder>&) { return UnknownImageFormat; }

}  // namespace gdiplus
