#include <gif_lib.h>
#include <libimagequant.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdiplus/encode/encoders.h"
#include "platform/gdiplus/encode/quantizer_threads.h"

namespace gdiplus {
namespace {

constexpr std::uint32_t kMaxGifSide = 0xFFFF;  // the logical screen's fields are 16-bit
constexpr int kMaxColours = 256;
// Chosen on photographs (bench/decisions/gif_quantiser_compare.sh; figures in its README): speed 7
// quantises and remaps in 65 % of the default speed 4's time, and with full dithering and no
// dithering map (which libimagequant leaves out at this speed on one thread) its colours
// come closer to the picture seen from a step back than speed 4's. Speed 8 and above
// posterise the histogram: smooth gradients get coarser steps.
constexpr int kQuantizerSpeed = 7;
constexpr float kDitheringLevel = 1.0f;

struct AttrFree {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageFree {
  void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultFree {
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};
struct MapFree {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// libimagequant asks for rows as it needs them, so no RGBA copy of the image is made.
void ReadRgbaRow(liq_color rowOut[], int row, int width, void* user) {
  const auto* image = static_cast<const RgbImage*>(user);
  const std::uint8_t* rgb = image->row(static_cast<std::uint32_t>(row));
  for (int x = 0; x < width; ++x) {
    rowOut[x] = liq_color{rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2], 255};
  }
}

int WriteToSink(GifFileType* gif, const GifByteType* data, int length) {
  auto* sink = static_cast<ByteSink*>(gif->UserData);
  return sink->Write(data, static_cast<std::size_t>(length)) ? length : 0;
}

// Palette and indices, as libimagequant chose them.
struct Quantized {
  std::vector<GifColorType> palette;
  std::vector<std::uint8_t> indices;
};

Status Quantize(const RgbImage& image, Quantized& out) {
  // Before the attributes: libimagequant decides on the dithering map by the thread count when
  // the speed is set, so one thread here is also what makes the bytes the same on every machine.
  const OneQuantizerThread oneThread;
  std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), kMaxColours) != LIQ_OK ||
      liq_set_speed(attr.get(), kQuantizerSpeed) != LIQ_OK) {
    return OutOfMemory;
  }
  std::unique_ptr<liq_image, ImageFree> input(
      liq_image_create_custom(attr.get(), ReadRgbaRow, const_cast<RgbImage*>(&image),
                              static_cast<int>(image.width), static_cast<int>(image.height), 0.0));
  if (!input) return OutOfMemory;  // also what it answers for sizes it cannot index

  liq_result* raw = nullptr;
  if (liq_image_quantize(input.get(), attr.get(), &raw) != LIQ_OK) return GenericError;
  std::unique_ptr<liq_result, ResultFree> result(raw);
  if (liq_set_dithering_level(result.get(), kDitheringLevel) != LIQ_OK) return GenericError;

  out.indices.resize(static_cast<std::size_t>(image.width) * image.height);
  if (liq_write_remapped_image(result.get(), input.get(), out.indices.data(), out.indices.size()) !=
      LIQ_OK) {
    return GenericError;
  }
  // The palette is only final after remapping.
  const liq_palette* palette = liq_get_palette(result.get());
  for (unsigned i = 0; i < palette->count; ++i) {
    out.palette.push_back(
        GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
  }
  return Ok;
}

Status WriteGif(const RgbImage& image, const Quantized& quantized, ByteSink& sink) {
  // A GIF colour table has a power-of-two size; the unused entries stay black.
  const int bits = GifBitSize(static_cast<int>(quantized.palette.size()));
  std::vector<GifColorType> colours(quantized.palette);
  colours.resize(std::size_t{1} << bits, GifColorType{0, 0, 0});
  std::unique_ptr<ColorMapObject, MapFree> map(
      GifMakeMapObject(static_cast<int>(colours.size()), colours.data()));
  if (!map) return OutOfMemory;

  int error = 0;
  GifFileType* gif = EGifOpen(&sink, WriteToSink, &error);
  if (gif == nullptr) return OutOfMemory;
  EGifSetGifVersion(gif, true);
  const int width = static_cast<int>(image.width);
  const int height = static_cast<int>(image.height);
  bool written = EGifPutScreenDesc(gif, width, height, bits, 0, map.get()) == GIF_OK &&
                 EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  for (int y = 0; written && y < height; ++y) {
    // giflib's prototype lacks the const; it only reads the line.
    auto* line = const_cast<GifPixelType*>(quantized.indices.data() +
                                           static_cast<std::size_t>(y) * image.width);
    written = EGifPutLine(gif, line, width) == GIF_OK;
  }
  // Closing writes the trailer and frees `gif` whatever happened before.
  const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
  if (written && closed) return Ok;
  return sink.Failed() ? Win32Error : GenericError;
}

}  // namespace

Status EncodeGif(const RgbImage& image, Resolution /*dpi: GIF has no field for it*/,
                 ByteSink& sink) {
  if (image.width == 0 || image.height == 0) return InvalidParameter;
  if (image.width > kMaxGifSide || image.height > kMaxGifSide) return ValueOverflow;
  Quantized quantized;
  if (const Status status = Quantize(image, quantized); status != Ok) return status;
  return WriteGif(image, quantized, sink);
}

}  // namespace gdiplus
