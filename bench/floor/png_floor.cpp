// libspng row by row, RGBA8 with tRNS applied, the way our decoder asks for rows.
#include <spng.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "floor.h"

namespace floor_bench {
namespace {

struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

constexpr std::uint8_t kInterlaceAdam7 = 1;

}  // namespace

FloorResult PngFloor(const char* path) {
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path, "rb"));
  std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(0));
  if (!file || !ctx || spng_set_png_file(ctx.get(), file.get()) != 0) return {};
  spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
  spng_ihdr ihdr{};
  if (spng_get_ihdr(ctx.get(), &ihdr) != 0) return {};
  std::size_t imageBytes = 0;
  if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &imageBytes) != 0) return {};
  const std::size_t rowBytes = std::size_t{ihdr.width} * 4;
  // Adam7 fills rows in over seven passes, so it needs the whole image, as in our decoder.
  const bool interlaced = ihdr.interlace_method == kInterlaceAdam7;
  std::vector<std::uint8_t> rgba(interlaced ? imageBytes : rowBytes);
  if (spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8,
                        SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0) {
    return {};
  }
  int err = 0;
  do {
    spng_row_info row{};
    if (spng_get_row_info(ctx.get(), &row) != 0) return {};
    std::uint8_t* dest = interlaced ? rgba.data() + row.row_num * rowBytes : rgba.data();
    err = spng_decode_row(ctx.get(), dest, rowBytes);
  } while (err == 0);
  return {err == SPNG_EOI, "PNG " + std::to_string(ihdr.width) + "x" + std::to_string(ihdr.height) +
                               (interlaced ? " Adam7" : "") + ", rows as RGBA8"};
}

}  // namespace floor_bench
