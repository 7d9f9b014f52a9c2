// libwebp's own decode, at the size our decoder picks (its rescaler, with a second thread for
// filtering, as ours), RGB or RGBA out, from the file read whole: the least WebP can cost.
#include <webp/decode.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "floor.h"

namespace floor_bench {
namespace {

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The same choice as our decoder: the smallest size with the stored ratio, rounded up, that
// covers twice the box fit on both axes.
Size ScaledSize(Size source) {
  const Size minimum = MinimumDecodeSize(source);
  std::uint64_t w = 0;
  std::uint64_t h = 0;
  if (std::uint64_t{minimum.width} * source.height >=
      std::uint64_t{minimum.height} * source.width) {
    w = minimum.width;
    h = (std::uint64_t{minimum.width} * source.height + source.width - 1) / source.width;
  } else {
    h = minimum.height;
    w = (std::uint64_t{minimum.height} * source.width + source.height - 1) / source.height;
  }
  return {static_cast<std::uint32_t>(std::clamp<std::uint64_t>(w, 1, source.width)),
          static_cast<std::uint32_t>(std::clamp<std::uint64_t>(h, 1, source.height))};
}

}  // namespace

FloorResult WebpFloor(const char* path) {
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path, "rb"));
  if (!file) return {};
  std::vector<std::uint8_t> data;
  std::uint8_t buffer[1 << 16];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) {
    data.insert(data.end(), buffer, buffer + got);
  }
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config) ||
      WebPGetFeatures(data.data(), data.size(), &config.input) != VP8_STATUS_OK ||
      config.input.has_animation) {
    return {};
  }
  const Size source{static_cast<std::uint32_t>(config.input.width),
                    static_cast<std::uint32_t>(config.input.height)};
  const Size scaled = ScaledSize(source);
  config.output.colorspace = config.input.has_alpha ? MODE_RGBA : MODE_RGB;
  config.options.use_threads = 1;
  if (scaled.width != source.width || scaled.height != source.height) {
    config.options.use_scaling = 1;
    config.options.scaled_width = static_cast<int>(scaled.width);
    config.options.scaled_height = static_cast<int>(scaled.height);
  }
  const bool ok = WebPDecode(data.data(), data.size(), &config) == VP8_STATUS_OK;
  WebPFreeDecBuffer(&config.output);
  return {ok, std::string(config.input.format == 2 ? "WebP lossless " : "WebP lossy ") +
                  std::to_string(source.width) + "x" + std::to_string(source.height) + " to " +
                  std::to_string(scaled.width) + "x" + std::to_string(scaled.height) +
                  (config.input.has_alpha ? ", RGBA" : ", RGB")};
}

}  // namespace floor_bench
