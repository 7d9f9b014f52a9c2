/*
 * Builds WebP files in memory through libwebp. Pixels pass through the encoder into a growing
 * memory writer and come back as the bytes of one still; the muxer then either adds metadata
 * chunks to such a still or gathers several freshly encoded stills as the frames of an animation.
 * A failing library call is reported as an empty vector, so a caller sees no reason, only the
 * missing bytes.
 */
#include "tests/imaging/webp_fixtures.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>

namespace decode_test {
namespace {

struct MuxDelete {
  void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};
using Mux = std::unique_ptr<WebPMux, MuxDelete>;

Bytes Assembled(WebPMux* mux) {
  // libwebp allocates the assembled data, so it is copied into the vector first and then released
  // with WebPDataClear.
  WebPData out{};
  if (WebPMuxAssemble(mux, &out) != WEBP_MUX_OK) return {};
  Bytes bytes(out.bytes, out.bytes + out.size);
  WebPDataClear(&out);
  return bytes;
}

// The result only points into `bytes`, which must outlive each use of it.
WebPData DataOf(const Bytes& bytes) { return {bytes.data(), bytes.size()}; }

}  // namespace

Bytes EncodeWebp(const WebpPicture& picture, WebpKind kind, int quality) {
  WebPConfig config;
  if (!WebPConfigInit(&config)) return {};
  config.lossless = kind == WebpKind::kLossless;
  config.quality = static_cast<float>(quality);
  config.exact = 1;  // colour under transparent pixels kept, as a hostile file may have it
  WebPPicture pic;
  if (!WebPPictureInit(&pic)) return {};
  pic.use_argb = 1;
  pic.width = static_cast<int>(picture.width);
  pic.height = static_cast<int>(picture.height);
  Bytes rgba;
  // Rows are packed without padding, which is why the import takes a stride of width * 4: a
  // picture 3 pixels wide has rows of 12 bytes.
  for (const Rgba& p : picture.pixels) Append(rgba, {p.r, p.g, p.b, p.a});
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  pic.writer = WebPMemoryWrite;
  pic.custom_ptr = &writer;
  Bytes bytes;
  if (WebPPictureImportRGBA(&pic, rgba.data(), pic.width * 4) && WebPEncode(&config, &pic)) {
    bytes.assign(writer.mem, writer.mem + writer.size);
  }
  WebPPictureFree(&pic);
  WebPMemoryWriterClear(&writer);
  return bytes;
}

Bytes WithChunks(const Bytes& webp, const WebpChunks& chunks) {
  const WebPData image = DataOf(webp);
  Mux mux(WebPMuxCreate(&image, 1));
  if (!mux) return {};
  const std::pair<const char*, const Bytes*> named[] = {
      {"ICCP", &chunks.icc}, {"EXIF", &chunks.exif}, {"XMP ", &chunks.xmp}};
  for (const auto& [fourcc, bytes] : named) {
    if (bytes->empty()) continue;
    const WebPData data = DataOf(*bytes);
    if (WebPMuxSetChunk(mux.get(), fourcc, &data, 1) != WEBP_MUX_OK) return {};
  }
  return Assembled(mux.get());
}

Bytes MakeWebpAnimation(std::uint32_t canvasWidth, std::uint32_t canvasHeight,
                        const std::vector<WebpFrame>& frames, WebpKind kind) {
  Mux mux(WebPMuxNew());
  if (!mux) return {};
  for (const WebpFrame& frame : frames) {
    const Bytes encoded = EncodeWebp(frame.picture, kind);
    WebPMuxFrameInfo info{};
    info.bitstream = DataOf(encoded);
    info.x_offset = frame.x;
    info.y_offset = frame.y;
    info.duration = 100;
    info.id = WEBP_CHUNK_ANMF;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = WEBP_MUX_NO_BLEND;
    // The last argument makes the muxer copy the frame; `encoded` is destroyed at the end of each
    // round, long before the file is assembled.
    if (WebPMuxPushFrame(mux.get(), &info, 1) != WEBP_MUX_OK) return {};
  }
  const WebPMuxAnimParams params{0xFF0000FFu, 0};  // opaque blue behind, never shown
  if (WebPMuxSetAnimationParams(mux.get(), &params) != WEBP_MUX_OK ||
      WebPMuxSetCanvasSize(mux.get(), static_cast<int>(canvasWidth),
                           static_cast<int>(canvasHeight)) != WEBP_MUX_OK) {
    return {};
  }
  return Assembled(mux.get());
}

}  // namespace decode_test
