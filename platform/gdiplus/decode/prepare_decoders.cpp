#include "platform/gdiplus/decode/prepare_decoders.h"

#include "platform/gdiplus/decode/heif/heif_prepare.h"
#include "platform/gdiplus/decode/svg/svg_prepare.h"

namespace gdiplus {

// libjpeg-turbo, libspng, giflib, libtiff, libwebp, libavif with dav1d, libjxl, OpenJPEG and
// Little CMS keep their tables in code; libheif is started with our HEVC decoder registered.
void PrepareDecodersButSvg() { PrepareHeifDecoders(); }

// librsvg loads GLib's types, gdk-pixbuf's loaders and the fonts it draws text with.
void PrepareDecoders() {
  PrepareDecodersButSvg();
  PrepareSvg();
}

}  // namespace gdiplus
