// HEIC: libheif's own decode of the primary image to interleaved 8-bit RGB, as its command-line
// decoder and the peers ask for it. AVIF: libavif's decode and its conversion of the whole
// picture to 8-bit RGB.
#include <avif/avif.h>
#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

#include "floor.h"

namespace floor_bench {
namespace {

// Decodes one HEIC or AVIF picture to RGB and reports its size. Both functions hold the library
// objects in unique_ptrs with the deleters below, so an early return on failure frees what was
// already made. HeicFloor goes from context to primary image handle to decoded image; AvifFloor
// lets its decoder own the YUV image and converts that into a separate RGB buffer.
struct ContextFree {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct AvifDecoderFree {
  void operator()(avifDecoder* d) const { avifDecoderDestroy(d); }
};

std::string SizeText(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

FloorResult HeicFloor(const char* path) {
  std::unique_ptr<heif_context, ContextFree> ctx(heif_context_alloc());
  if (heif_context_read_from_file(ctx.get(), path, nullptr).code != heif_error_Ok) return {};
  heif_image_handle* rawHandle = nullptr;
  if (heif_context_get_primary_image_handle(ctx.get(), &rawHandle).code != heif_error_Ok) {
    return {};
  }
  // Declared after the context, so it is released before it.
  std::unique_ptr<heif_image_handle, HandleFree> handle(rawHandle);
  const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
  heif_image* rawImage = nullptr;
  // With alpha present, four channels are requested so that the alpha is decoded and delivered
  // too.
  if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
          .code != heif_error_Ok) {
    return {};
  }
  std::unique_ptr<heif_image, ImageFree> image(rawImage);
  return {true,
          "HEIC " +
              SizeText(static_cast<std::uint32_t>(heif_image_handle_get_width(handle.get())),
                       static_cast<std::uint32_t>(heif_image_handle_get_height(handle.get()))) +
              ", libheif to interleaved RGB"};
}

FloorResult AvifFloor(const char* path) {
  std::unique_ptr<avifDecoder, AvifDecoderFree> decoder(avifDecoderCreate());
  // One thread per hardware thread up to eight: 4 stay 4, 32 become 8.
  decoder->maxThreads = static_cast<int>(std::min(std::thread::hardware_concurrency(), 8u));
  if (avifDecoderSetIOFile(decoder.get(), path) != AVIF_RESULT_OK ||
      avifDecoderParse(decoder.get()) != AVIF_RESULT_OK ||
      avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK) {
    return {};
  }
  avifRGBImage rgb;
  // The defaults take size and depth from the decoded image, so format and depth are overridden
  // after this call and before the allocation, which sizes the buffer from them.
  avifRGBImageSetDefaults(&rgb, decoder->image);
  rgb.format = decoder->image->alphaPlane ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB;
  rgb.depth = 8;
  avifRGBImageAllocatePixels(&rgb);
  const bool ok = avifImageYUVToRGB(decoder->image, &rgb) == AVIF_RESULT_OK;
  // The RGB pixels have no owner that frees them, so this runs whether or not the conversion
  // worked. decoder->image belongs to the decoder and is still valid below.
  avifRGBImageFreePixels(&rgb);
  return {ok, "AVIF " + SizeText(decoder->image->width, decoder->image->height) +
                  ", libavif (dav1d) to RGB"};
}

}  // namespace floor_bench
