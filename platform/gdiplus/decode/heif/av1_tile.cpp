#include "platform/gdiplus/decode/heif/av1_tile.h"

#include <algorithm>
#include <cerrno>
#include <memory>

namespace gdiplus {
namespace {

struct ContextCloser {
  void operator()(Dav1dContext* context) const { dav1d_close(&context); }
};

// The item's bytes stay ours: dav1d reads them through the wrap and frees nothing.
void KeepBuffer(const std::uint8_t*, void*) {}

}  // namespace

Status DecodeAv1Tile(const std::vector<std::uint8_t>& obus, std::uint64_t maxPixels,
                     const std::function<Status(const Dav1dPicture&)>& use) {
  if (obus.empty()) return GenericError;
  Dav1dSettings settings;
  dav1d_default_settings(&settings);
  settings.n_threads = 1;
  settings.max_frame_delay = 1;
  settings.all_layers = 0;  // the highest spatial layer only, as libavif shows
  settings.frame_size_limit =
      static_cast<unsigned>(std::min<std::uint64_t>(maxPixels, 0xFFFFFFFFu));
  settings.logger.callback = nullptr;  // dav1d prints nothing
  Dav1dContext* raw = nullptr;
  if (dav1d_open(&raw, &settings) != 0) return OutOfMemory;
  const std::unique_ptr<Dav1dContext, ContextCloser> context(raw);
  Dav1dData data{};
  if (dav1d_data_wrap(&data, obus.data(), obus.size(), KeepBuffer, nullptr) != 0) {
    return OutOfMemory;
  }
  Status result = GenericError;
  // Data in until it is taken, then the picture out; a frame needs no more than that.
  for (int round = 0; round < 4; ++round) {
    if (data.sz > 0) {
      const int sent = dav1d_send_data(context.get(), &data);
      if (sent < 0 && sent != DAV1D_ERR(EAGAIN)) {
        result = sent == DAV1D_ERR(ENOMEM) ? OutOfMemory : GenericError;
        break;
      }
    }
    Dav1dPicture picture{};
    const int got = dav1d_get_picture(context.get(), &picture);
    if (got == 0) {
      result = use(picture);
      dav1d_picture_unref(&picture);
      break;
    }
    if (got != DAV1D_ERR(EAGAIN)) {
      result = got == DAV1D_ERR(ENOMEM) ? OutOfMemory : GenericError;
      break;
    }
    if (data.sz == 0 && round > 0) break;  // everything sent, nothing came out
  }
  if (data.sz > 0) dav1d_data_unref(&data);
  return result;
}

}  // namespace gdiplus
