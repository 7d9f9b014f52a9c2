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

#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

const char kSuccess[] = "Success";
const char kEmpty[] = "";

heif_error HeifOk() { return {heif_error_Ok, heif_suberror_Unspecified, kSuccess}; }
heif_error OutOfMemory() {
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

struct ContextFreer {
  void operator()(de265_decoder_context* context) const { de265_free_decoder(context); }
};
using Context = std::unique_ptr<de265_decoder_context, ContextFreer>;

// --- libde265's picture buffers ---

// libde265's SIMD code reads a few bytes past a plane's end.
constexpr std::size_t kPlanePadding = 64;

struct PlaneShape {
  int width = 0;  // samples
  int height = 0;
};

PlaneShape ShapeOf(const de265_image_spec& spec, int channel) {
  if (channel == 0) return {spec.width, spec.height};
  switch (spec.format) {
    case de265_image_format_YUV420P8:
      return {(spec.width + 1) / 2, (spec.height + 1) / 2};
    case de265_image_format_YUV422P8:
      return {(spec.width + 1) / 2, spec.height};
    case de265_image_format_YUV444P8:
      return {spec.width, spec.height};
    default:
      return {};  // mono: no chroma planes
  }
}

// Full-scale luma and mid-scale chroma: white in full and in limited range alike.
void FillWhite(std::uint8_t* plane, std::size_t bytes, int bits, bool luma) {
  const unsigned value = luma ? (1u << bits) - 1 : 1u << (bits - 1);
  if (bits <= 8) {
    std::memset(plane, static_cast<int>(value), bytes);
    return;
  }
  const auto sample = static_cast<std::uint16_t>(value);
  for (std::size_t at = 0; at + 2 <= bytes; at += 2) std::memcpy(plane + at, &sample, 2);
}

int GetBuffer(de265_decoder_context*, de265_image_spec* spec, de265_image* image, void*) {
  if (spec->width <= 0 || spec->height <= 0 || spec->alignment <= 0 ||
      static_cast<std::uint64_t>(spec->width) * static_cast<std::uint64_t>(spec->height) >
          limits::kMaxSourcePixels) {
    return 0;
  }
  const int planes = spec->format == de265_image_format_mono8 ? 1 : 3;
  void* memory[3] = {nullptr, nullptr, nullptr};
  int strides[3] = {0, 0, 0};
  for (int c = 0; c < planes; ++c) {
    const PlaneShape shape = ShapeOf(*spec, c);
    const int bits = de265_get_bits_per_pixel(image, c);
    if (shape.width <= 0 || bits < 1 || bits > 16) break;
    const int alignment = spec->alignment;
    strides[c] = (shape.width + alignment - 1) / alignment * alignment;
    const std::size_t rowBytes = static_cast<std::size_t>(strides[c]) * (bits > 8 ? 2 : 1);
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(shape.height);
    // aligned_alloc wants a multiple of its alignment.
    const std::size_t allocated = (bytes + kPlanePadding + 63) / 64 * 64;
    memory[c] = std::aligned_alloc(64, allocated);
    if (memory[c] == nullptr) break;
    FillWhite(static_cast<std::uint8_t*>(memory[c]), allocated, bits, c == 0);
  }
  if (memory[planes - 1] == nullptr) {
    for (void* m : memory) std::free(m);
    return 0;
  }
  // The stride is in samples; each plane's own memory is its user data, to be freed.
  for (int c = 0; c < planes; ++c)
    de265_set_image_plane(image, c, memory[c], strides[c], memory[c]);
  return 1;
}

void ReleaseBuffer(de265_decoder_context*, de265_image* image, void*) {
  for (int c = 0; c < 3; ++c) std::free(de265_get_image_plane_user_data(image, c));
}

de265_image_allocation kAllocation = {GetBuffer, ReleaseBuffer};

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
  if (hevc == nullptr) return OutOfMemory();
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
    return OutOfMemory();
  }
  return HeifOk();
}

// libheif hands over NAL units each behind a 4-byte big-endian length, as it writes the
// decoder configuration's and as HEIF stores the picture's.
heif_error PushNals(de265_decoder_context* context, const std::vector<std::uint8_t>& stream) {
  const std::uint8_t* bytes = stream.data();
  const std::size_t size = stream.size();
  std::size_t at = 0;
  while (at < size) {
    if (size - at < 4) return PluginError(heif_suberror_End_of_data);
    const std::uint32_t length = std::uint32_t{bytes[at]} << 24 |
                                 std::uint32_t{bytes[at + 1]} << 16 |
                                 std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    at += 4;
    if (length > size - at || length > 0x7FFFFFFFu) return PluginError(heif_suberror_End_of_data);
    if (de265_push_NAL(context, bytes + at, static_cast<int>(length), 0, nullptr) ==
        DE265_ERROR_OUT_OF_MEMORY) {
      return OutOfMemory();
    }
    at += length;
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
    return OutOfMemory();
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

// One decode of the whole stream in a fresh context; `warned` says whether libde265 found
// anything wrong with it.
heif_error DecodeOnce(const Hevc& hevc, bool sao, heif_image** out, bool& warned) {
  *out = nullptr;
  warned = false;
  const Context context(de265_new_decoder());
  if (!context) return OutOfMemory();
  // No worker threads: the picture decodes on the thread libheif asks from, and libheif
  // spreads a grid's tiles over threads of its own.
  de265_set_image_allocation_functions(context.get(), &kAllocation, nullptr);
  if (!sao) de265_set_parameter_bool(context.get(), DE265_DECODER_PARAM_DISABLE_SAO, 1);
  if (const heif_error pushed = PushNals(context.get(), hevc.stream);
      pushed.code != heif_error_Ok) {
    return pushed;
  }
  de265_flush_data(context.get());
  heif_error result = PluginError(heif_suberror_Unspecified);  // no picture came out
  int more = 1;
  while (more) {
    more = 0;
    const de265_error decoded = de265_decode(context.get(), &more);
    if (decoded == DE265_ERROR_OUT_OF_MEMORY) {
      result = OutOfMemory();
      break;
    }
    if (decoded != DE265_OK && decoded != DE265_ERROR_WAITING_FOR_INPUT_DATA) break;
    // The first picture is the image; an item holds no more.
    if (const de265_image* picture = de265_get_next_picture(context.get()); picture != nullptr) {
      if (*out == nullptr) result = ToHeifImage(picture, out);
      de265_release_next_picture(context.get());
    }
  }
  while (de265_get_warning(context.get()) != DE265_OK) warned = true;
  return result;
}

heif_error DecodeImage(void* decoder, heif_image** out) {
  const Hevc& hevc = *static_cast<Hevc*>(decoder);
  bool warned = false;
  heif_error result = DecodeOnce(hevc, true, out, warned);
  if (!warned) return result;
  if (*out != nullptr) heif_image_release(*out);
  *out = nullptr;
  if (hevc.strict) return PluginError(heif_suberror_Unspecified);
  // A stream that breaks off (a slice cut short, a damaged header) leaves blocks undecoded,
  // which libde265's sample-adaptive offset fills from memory it never wrote: without it,
  // they keep our white, and the blocks decoded lose only that last refinement.
  return DecodeOnce(hevc, false, out, warned);
}

const heif_decoder_plugin kPlugin = {
    3,           Name,     Init,        Deinit,    Supports,           NewDecoder,
    FreeDecoder, PushData, DecodeImage, SetStrict, "velmora-libde265",
};

}  // namespace

void RegisterHevcDecoder() { heif_register_decoder_plugin(&kPlugin); }

}  // namespace gdiplus
