#include "platform/gdiplus/decode/prepare_decoders.h"

namespace gdiplus {

// Every library the decoders use today reads nothing of its own from files: libjpeg-turbo,
// libspng, giflib, libtiff, libwebp, libheif (built without plugins), libavif with dav1d,
// libjxl and Little CMS keep their tables in code. A library that does gets its
// initialisation here.
void PrepareDecoders() {}

}  // namespace gdiplus
