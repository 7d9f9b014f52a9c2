#include "platform/gdiplus/decode/prepare_decoders.h"

#include "platform/gdiplus/decode/svg/svg_prepare.h"

namespace gdiplus {

void PrepareDecoders() { PrepareSvg(); }

}  // namespace gdiplus
