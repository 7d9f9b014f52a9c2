#include "platform/gdiplus/decode/prepare_decoders.h"

#include "platform/gdiplus/decode/heif/heif_prepare.h"

namespace gdiplus {

void PrepareDecoders() { PrepareHeifDecoders(); }

}  // namespace gdiplus
