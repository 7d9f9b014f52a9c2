#include "platform/gdiplus/decode/heif/hevc_decoder_plugin.h"

#include <libde265/de265.h>
#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/gdiplus/decode/heif/hevc_stream.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

const char kSuccess[] = "Success";
const char kEmpty[] = "";

heif_error HeifOk() { return {heif_error_Ok, heif_suberror_Unspecified, kSuccess}; }
heif_error HeifOutOfMemory() {
  return {heif_error_Memory_allocation_error, heif_suberror_Unspecified, kEmpty};
}
heif_error PluginError(heif_suberror_code subcode) {
  return {heif_error_Decoder_plugin_error, subcode, kEmpty};
}

// What libheif pushes is kept, so that a stream libde265 warns about can be decoded again.
struct Hevc {
  std::vector<std::uint8_t> stream;
  bool strict = false;
};

// --- the plugin ---

const char* Name() { return "libde265 HEVC decoder, white-filled buffers"; }

// libde265 counts its users: each init is matched by a free.
void Init() { de265_init(); }
void Deinit() { de265_free(); }

int Supports(heif_compression_format format) {
  // Above libheif's own libde265 decoder (100), so that this one is chosen.
  return format == heif_compression_HEVC ? 200 : 0;
}

heif_error NewDecoder(void** out) {
  auto* hevc = new (std::nothrow) Hevc;
  if (hevc == nullptr) return HeifOutOfMemory();
  *out = hevc;
  return HeifOk();
}

void FreeDecoder(void* decoder) { delete static_cast<Hevc*>(decoder); }

void SetStrict(void* decoder, int strict) { static_cast<Hevc*>(decoder)->strict = strict != 0; }

heif_error PushData(void* decoder, const void* data, std::size_t size) {
  auto* hevc = static_cast<Hevc*>(decoder);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  try {
    hevc->stream.insert(hevc->stream.end(), bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    return HeifOutOfMemory();
  }
  return HeifOk();
}

// The decoded picture as libheif's YCbCr (or monochrome) image, plane by plane.
heif_error ToHeifImage(const de265_image* picture, heif_image** out) {
  const de265_chroma chroma = de265_get_chroma_format(picture);
  const bool mono = chroma == de265_chroma_mono;
  const int width = de265_get_image_width(picture, 0);
  const int height = de265_get_image_height(picture, 0);
  if (width <= 0 || height <= 0) return PluginError(heif_suberror_Invalid_image_size);
  heif_image* image = nullptr;
  // libheif's chroma values are libde265's.
  heif_error error =
      heif_image_create(width, height, mono ? heif_colorspace_monochrome : heif_colorspace_YCbCr,
                        static_cast<heif_chroma>(chroma), &image);
  if (error.code != heif_error_Ok) return error;
  const heif_channel channels[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
  const int bits = de265_get_bits_per_pixel(picture, 0);
  for (int c = 0; c < (mono ? 1 : 3); ++c) {
    const int w = de265_get_image_width(picture, c);
    const int h = de265_get_image_height(picture, c);
    int stride = 0;
    const std::uint8_t* from = de265_get_image_plane(picture, c, &stride);
    if (de265_get_bits_per_pixel(picture, c) != bits || w <= 0 || h <= 0 || from == nullptr) {
      heif_image_release(image);
      return {heif_error_Unsupported_feature, heif_suberror_Unsupported_color_conversion, kEmpty};
    }
    error = heif_image_add_plane(image, channels[c], w, h, bits);
    if (error.code != heif_error_Ok) {
      heif_image_release(image);
      return error;
    }
    int toStride = 0;
    std::uint8_t* to = heif_image_get_plane(image, channels[c], &toStride);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * (bits > 8 ? 2 : 1);
    for (int y = 0; y < h; ++y) {
      std::memcpy(to + static_cast<std::size_t>(y) * toStride,
                  from + static_cast<std::size_t>(y) * stride, rowBytes);
    }
  }
  // The stream's own colour description (its VUI): libheif converts by it where the file's
  // colr box does not say otherwise, and an RGB-coded picture (matrix 0) says so only here.
  heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
  if (nclx == nullptr) {
    heif_image_release(image);
    return HeifOutOfMemory();
  }
  // Code points libheif does not know leave its defaults in place.
  heif_nclx_color_profile_set_color_primaries(
      nclx, static_cast<std::uint16_t>(de265_get_image_colour_primaries(picture)));
  heif_nclx_color_profile_set_transfer_characteristics(
      nclx, static_cast<std::uint16_t>(de265_get_image_transfer_characteristics(picture)));
  heif_nclx_color_profile_set_matrix_coefficients(
      nclx, static_cast<std::uint16_t>(de265_get_image_matrix_coefficients(picture)));
  nclx->full_range_flag = de265_get_image_full_range_flag(picture) != 0;
  error = heif_image_set_nclx_color_profile(image, nclx);
  heif_nclx_color_profile_free(nclx);
  if (error.code != heif_error_Ok) {
    heif_image_release(image);
    return error;
  }
  *out = image;
  return HeifOk();
}

heif_error DecodeImage(void* decoder, heif_image** out) {
  const Hevc& hevc = *static_cast<Hevc*>(decoder);
  *out = nullptr;
  heif_error converted = HeifOk();
  // libheif checks the item's stated size against the layer's limits, not the stream's.
  const Status status = DecodeHevcStream(
      hevc.stream, hevc.strict, limits::kMaxSourcePixels, [&](const de265_image& picture) {
        if (*out != nullptr) heif_image_release(*out);
        *out = nullptr;
        converted = ToHeifImage(&picture, out);
        return converted.code == heif_error_Ok ? Ok : GenericError;
      });
  if (status == Ok) return HeifOk();
  if (*out != nullptr) heif_image_release(*out);
  *out = nullptr;
  if (converted.code != heif_error_Ok) return converted;
  return status == OutOfMemory ? HeifOutOfMemory() : PluginError(heif_suberror_Unspecified);
}

const heif_decoder_plugin kPlugin = {
    3,           Name,     Init,        Deinit,    Supports,           NewDecoder,
    FreeDecoder, PushData, DecodeImage, SetStrict, "velmora-libde265",
};

}  // namespace

void RegisterHevcDecoder() { heif_register_decoder_plugin(&kPlugin); }

}  // namespace gdiplus
