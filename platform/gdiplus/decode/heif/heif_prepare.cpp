#include "platform/gdiplus/decode/heif/heif_prepare.h"

#include <libheif/heif.h>

#include <mutex>

#include "platform/gdiplus/decode/heif/hevc_decoder_plugin.h"

namespace gdiplus {

void PrepareHeifDecoders() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Never matched by heif_deinit: the plugins stay for the process.
    heif_init(nullptr);
    RegisterHevcDecoder();
  });
}

}  // namespace gdiplus
