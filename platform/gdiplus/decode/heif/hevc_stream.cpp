#include "platform/gdiplus/decode/heif/hevc_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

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

// `limit` points at the stream's largest picture in pixels.
int GetBuffer(de265_decoder_context*, de265_image_spec* spec, de265_image* image, void* limit) {
  if (spec->width <= 0 || spec->height <= 0 || spec->alignment <= 0 ||
      static_cast<std::uint64_t>(spec->width) * static_cast<std::uint64_t>(spec->height) >
          *static_cast<const std::uint64_t*>(limit)) {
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
    // In bytes, as libde265 takes it: samples of more than 8 bits take two.
    strides[c] = (shape.width + alignment - 1) / alignment * alignment * (bits > 8 ? 2 : 1);
    const std::size_t rowBytes = static_cast<std::size_t>(strides[c]);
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
  // Each plane's own memory is its user data, to be freed.
  for (int c = 0; c < planes; ++c)
    de265_set_image_plane(image, c, memory[c], strides[c], memory[c]);
  return 1;
}

void ReleaseBuffer(de265_decoder_context*, de265_image* image, void*) {
  for (int c = 0; c < 3; ++c) std::free(de265_get_image_plane_user_data(image, c));
}

de265_image_allocation kAllocation = {GetBuffer, ReleaseBuffer};

struct ContextFreer {
  void operator()(de265_decoder_context* context) const { de265_free_decoder(context); }
};
using Context = std::unique_ptr<de265_decoder_context, ContextFreer>;

Status PushNals(de265_decoder_context* context, const std::vector<std::uint8_t>& stream) {
  const std::uint8_t* bytes = stream.data();
  const std::size_t size = stream.size();
  std::size_t at = 0;
  while (at < size) {
    if (size - at < 4) return GenericError;
    const std::uint32_t length = std::uint32_t{bytes[at]} << 24 |
                                 std::uint32_t{bytes[at + 1]} << 16 |
                                 std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    at += 4;
    if (length > size - at || length > 0x7FFFFFFFu) return GenericError;
    if (de265_push_NAL(context, bytes + at, static_cast<int>(length), 0, nullptr) ==
        DE265_ERROR_OUT_OF_MEMORY) {
      return OutOfMemory;
    }
    at += length;
  }
  return Ok;
}

}  // namespace

Status DecodeHevcStream(const std::vector<std::uint8_t>& stream, bool strict,
                        std::uint64_t maxPixels,
                        const std::function<Status(const de265_image&)>& use) {
  std::uint64_t limit = std::min(maxPixels, limits::kMaxSourcePixels);
  const Context context(de265_new_decoder());
  if (!context) return OutOfMemory;
  // No worker threads: the picture decodes on the calling thread; pictures are decoded side by
  // side by threads of libheif's or of the grid decoder's.
  de265_set_image_allocation_functions(context.get(), &kAllocation, &limit);
  // libde265's sample-adaptive offset writes into a picture of its own allocating and hands
  // that on, so the blocks a cut or damaged stream never reached (with a warning or without
  // one) would carry whatever that memory held. Without it they keep our white; it is worth
  // 0.00-0.05 dB on x265's pictures at quality 85-50 and costs up to 15 % of the decode.
  de265_set_parameter_bool(context.get(), DE265_DECODER_PARAM_DISABLE_SAO, 1);
  if (const Status pushed = PushNals(context.get(), stream); pushed != Ok) return pushed;
  de265_flush_data(context.get());
  Status result = GenericError;  // no picture came out
  bool used = false;
  int more = 1;
  while (more) {
    more = 0;
    const de265_error decoded = de265_decode(context.get(), &more);
    if (decoded == DE265_ERROR_OUT_OF_MEMORY) {
      result = OutOfMemory;
      break;
    }
    if (decoded != DE265_OK && decoded != DE265_ERROR_WAITING_FOR_INPUT_DATA) break;
    // The first picture is the image; an item holds no more.
    if (const de265_image* picture = de265_get_next_picture(context.get()); picture != nullptr) {
      // Only a picture in our planes is known to hold nothing but what was decoded into white.
      if (!used) {
        result =
            de265_get_image_plane_user_data(picture, 0) != nullptr ? use(*picture) : GenericError;
      }
      used = true;
      de265_release_next_picture(context.get());
    }
  }
  bool warned = false;
  while (de265_get_warning(context.get()) != DE265_OK) warned = true;
  if (strict && warned) return GenericError;
  return result;
}

}  // namespace gdiplus
