#include <spng.h>

#include <memory>

#include "platform/gdiplus/encode/density.h"
#include "platform/gdiplus/encode/encoders.h"

namespace gdiplus {
namespace {

constexpr std::uint8_t kPhysUnitMetre = 1;

struct ContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

int WriteToSink(spng_ctx*, void* user, void* data, std::size_t length) {
  return static_cast<ByteSink*>(user)->Write(data, length) ? 0 : SPNG_IO_ERROR;
}

constexpr int kCompressionLevel = 4;

}  // namespace

Status EncodePng(const RgbImage& image, Resolution dpi, ByteSink& sink) {
  if (image.width == 0 || image.height == 0) return InvalidParameter;
  if (image.width > 0x7FFFFFFFu || image.height > 0x7FFFFFFFu) return ValueOverflow;

  std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!context) return OutOfMemory;
  if (spng_set_png_stream(context.get(), WriteToSink, &sink) != 0) return GenericError;
  // zlib level 4 (with libspng's filtered strategy) makes photographs as small as the usual
  // level 6 does, within a fraction of a percent, in two thirds of the time; flat artwork
  // comes out the same size either way.
  if (spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, kCompressionLevel) != 0) {
    return GenericError;
  }

  spng_ihdr header{};
  header.width = image.width;
  header.height = image.height;
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  spng_phys phys{};
  phys.ppu_x = PixelsPerMetre(dpi.x);
  phys.ppu_y = PixelsPerMetre(dpi.y);
  phys.unit_specifier = kPhysUnitMetre;
  if (spng_set_ihdr(context.get(), &header) != 0 || spng_set_phys(context.get(), &phys) != 0) {
    return GenericError;
  }

  const int error = spng_encode_image(context.get(), image.pixels.data(), image.pixels.size(),
                                      SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (error == 0) return Ok;
  if (sink.Failed()) return Win32Error;
  return error == SPNG_EMEM ? OutOfMemory : GenericError;
}

}  // namespace gdiplus
