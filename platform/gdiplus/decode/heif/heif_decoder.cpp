// HEIF (HEIC) through libheif (AVIF goes to avif_decoder.cpp first): the primary image with its
// rotation, mirroring and crop applied by libheif, alpha composed over white, samples of more than
// 8 bits rounded to
// 8. libheif hands over whole pictures only (1.15 has no tile-by-tile decode), so the decode
// holds one: asked for planar RGB, it gives the planes its own conversion produces, and the
// rows are interleaved here, as they go to the sink, instead of in one more whole copy.
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gdiplus/decode/composite.h"
#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/decode/exif_fields.h"
#include "platform/gdiplus/decode/heif/avif_decoder.h"
#include "platform/gdiplus/decode/heif/grid_rows.h"
#include "platform/gdiplus/decode/heif/heif_brands.h"
#include "platform/gdiplus/decode/heif/heif_colour.h"
#include "platform/gdiplus/decode/heif/heif_file_reader.h"
#include "platform/gdiplus/decode/heif/heif_metadata.h"
#include "platform/gdiplus/decode/heif/heif_prepare.h"
#include "platform/gdiplus/decode/image_buffer.h"
#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/resolution.h"

namespace gdiplus {
namespace {

// Rows handed to the sink at once: enough to keep its calls cheap.
constexpr std::uint32_t kBandRows = 16;

struct ContextFreer {
  void operator()(heif_context* ctx) const { heif_context_free(ctx); }
};
struct HandleFreer {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageFreer {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsFreer {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

// libheif's reason where it is ours to report: memory it could not get, and its security
// limits, are OutOfMemory (as our own size limits are); anything else is what the failed step
// means.
Status StatusOfHeifError(const heif_error& error, Status otherwise) {
  if (error.code == heif_error_Memory_allocation_error ||
      error.subcode == heif_suberror_Security_limit_exceeded) {
    return OutOfMemory;
  }
  return otherwise;
}

// One plane of the decoded picture, with its samples scaled to 8 bits.
class Plane {
 public:
  bool Take(const heif_image* image, heif_channel channel) {
    int stride = 0;
    data_ = heif_image_get_plane_readonly(image, channel, &stride);
    const int bits = heif_image_get_bits_per_pixel_range(image, channel);
    width_ = heif_image_get_width(image, channel);
    height_ = heif_image_get_height(image, channel);
    if (data_ == nullptr || stride <= 0 || bits < 1 || bits > 16 || width_ <= 0 || height_ <= 0) {
      data_ = nullptr;
      return false;
    }
    stride_ = static_cast<std::size_t>(stride);
    wide_ = bits > 8;
    if (wide_) {
      // Rounded to nearest, not cut to the top 8 bits as libheif's own 8-bit output would be.
      const std::uint32_t max = (1u << bits) - 1;
      toByte_.resize(std::size_t{1} << bits);
      for (std::uint32_t v = 0; v <= max; ++v) {
        toByte_[v] = static_cast<std::uint8_t>((v * 255u + max / 2) / max);
      }
      mask_ = max;
    }
    return true;
  }

  bool present() const { return data_ != nullptr; }
  std::uint32_t width() const { return static_cast<std::uint32_t>(width_); }
  std::uint32_t height() const { return static_cast<std::uint32_t>(height_); }

  // Row y's first `count` samples as 8-bit values.
  void Row(std::uint32_t y, std::uint32_t count, std::uint8_t* out) const {
    const std::uint8_t* row = data_ + y * stride_;
    if (!wide_) {
      std::memcpy(out, row, count);
      return;
    }
    for (std::uint32_t x = 0; x < count; ++x) {
      std::uint16_t v;
      std::memcpy(&v, row + 2 * std::size_t{x}, 2);
      out[x] = toByte_[v & mask_];
    }
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t stride_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool wide_ = false;
  std::uint32_t mask_ = 0xFF;
  std::vector<std::uint8_t> toByte_;
};

class HeifDecoder final : public Decoder {
 public:
  explicit HeifDecoder(SourceFile file) : file_(std::move(file)) {}

  Status ReadHeader() {
    // Done by PrepareDecoders where the layer starts a decoder process; called directly (the
    // tests, the fuzz targets), the decoders prepare themselves.
    PrepareHeifDecoders();
    context_.reset(heif_context_alloc());
    if (!context_) return OutOfMemory;
    // libheif refuses sides beyond this before it allocates anything for them; ours (the area
    // too) is checked below, once the primary image's size is known.
    heif_context_set_maximum_image_size_limit(
        context_.get(),
        static_cast<int>(std::min<std::uint32_t>(limits::kMaxSourceSide, kLibheifSideLimit)));
    file_.Seek(0);
    heif_error error =
        heif_context_read_from_reader(context_.get(), &SourceFileHeifReader(), &file_, nullptr);
    if (error.code != heif_error_Ok) return StatusOfHeifError(error, UnknownImageFormat);
    heif_image_handle* handle = nullptr;
    error = heif_context_get_primary_image_handle(context_.get(), &handle);
    handle_.reset(handle);
    if (error.code != heif_error_Ok || !handle_) {
      return StatusOfHeifError(error, UnknownImageFormat);
    }
    // The size after libheif's rotation and crop, which is what it decodes to: the picture is
    // upright once decoded, and the EXIF orientation (which the format says not to apply on
    // top of irot/imir) is not read.
    const int width = heif_image_handle_get_width(handle_.get());
    const int height = heif_image_handle_get_height(handle_.get());
    if (width <= 0 || height <= 0) return UnknownImageFormat;
    if (const Status status =
            CheckSourceSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
        status != Ok) {
      return status;
    }
    info_.width = static_cast<std::uint32_t>(width);
    info_.height = static_cast<std::uint32_t>(height);
    info_.orientation = 1;
    // A grid of HEVC tiles is streamed a row of tiles at a time instead (grid_rows.h), stored
    // as it is and turned by the drawing. Alpha is libheif's to compose.
    if (!heif_image_handle_has_alpha_channel(handle_.get())) {
      items_ = ReadHeifItems(file_);
      if (items_) grid_ = PlanGridRows(*items_, file_);
    }
    if (grid_) {
      const HeifGrid& grid = grid_->grid;
      // What libheif shows is the grid turned: a grid of another size is libheif's to decode.
      if (OrientedWidth(grid.width, grid.height, grid_->orientation) == info_.width &&
          OrientedHeight(grid.width, grid.height, grid_->orientation) == info_.height) {
        info_.width = grid_->grid.width;
        info_.height = grid_->grid.height;
        info_.orientation = grid_->orientation;
      } else {
        grid_.reset();
      }
    }
    info_.profile = HeifProfile(handle_.get());
    info_.metadata = HeifMetadata(handle_.get());
    TakeExifResolution(ParseExif(info_.metadata.exif.data(), info_.metadata.exif.size()),
                       info_.dpiX, info_.dpiY);
    return Ok;
  }

  Status DecodeRows(RowSink& sink, std::uint32_t, std::uint32_t) override {
    if (grid_) return DecodeGridRows(*grid_, *items_, file_, sink);
    const std::unique_ptr<heif_decoding_options, OptionsFreer> options(
        heif_decoding_options_alloc());
    if (!options) return OutOfMemory;
    heif_image* raw = nullptr;
    const heif_error error =
        heif_decode_image(handle_.get(), &raw, heif_colorspace_RGB, heif_chroma_444, options.get());
    const std::unique_ptr<heif_image, ImageFreer> image(raw);
    if (error.code != heif_error_Ok || !image) return StatusOfHeifError(error, GenericError);

    Plane planes[3];
    const heif_channel channels[3] = {heif_channel_R, heif_channel_G, heif_channel_B};
    for (int c = 0; c < 3; ++c) {
      if (!planes[c].Take(image.get(), channels[c])) return GenericError;
    }
    Plane alpha;
    alpha.Take(image.get(), heif_channel_Alpha);
    const bool premultiplied = heif_image_is_premultiplied_alpha(image.get()) != 0;

    // A picture other than the header promised (a damaged or lying file) is not shown: the
    // header's size is what the copy is made for.
    for (const Plane& plane : planes) {
      if (plane.width() < info_.width || plane.height() < info_.height) return GenericError;
    }
    const std::uint32_t width = info_.width;
    std::vector<std::uint8_t> samples;
    try {
      samples.resize(std::size_t{width} * 4);
    } catch (const std::bad_alloc&) {
      return OutOfMemory;
    }
    std::uint8_t* red = samples.data();
    std::uint8_t* green = red + width;
    std::uint8_t* blue = green + width;
    std::uint8_t* opacity = blue + width;
    // libheif does not check that the alpha plane matches the picture: it is read where it is.
    const std::uint32_t alphaWidth = alpha.present() ? std::min(width, alpha.width()) : 0;

    if (const Status status = sink.Begin(info_.width, info_.height, kBandRows); status != Ok) {
      return status;
    }
    for (std::uint32_t y0 = 0; y0 < info_.height; y0 += kBandRows) {
      const std::uint32_t count = std::min(kBandRows, info_.height - y0);
      std::uint8_t* rows = sink.Next(count);
      if (rows == nullptr) return Ok;
      for (std::uint32_t r = 0; r < count; ++r) {
        const std::uint32_t y = y0 + r;
        std::uint8_t* out = rows + r * sink.Stride();
        planes[0].Row(y, width, red);
        planes[1].Row(y, width, green);
        planes[2].Row(y, width, blue);
        const bool alphaRow = alphaWidth > 0 && y < alpha.height();
        if (alphaRow) alpha.Row(y, alphaWidth, opacity);
        for (std::uint32_t x = 0; x < width; ++x, out += 3) {
          const std::uint8_t a = x < alphaWidth && alphaRow ? opacity[x] : 0xFF;
          if (a == 0xFF) {
            out[0] = red[x];
            out[1] = green[x];
            out[2] = blue[x];
          } else if (premultiplied) {
            // Already c * a: white adds what the alpha leaves uncovered.
            const unsigned under = 255u - a;
            out[0] = static_cast<std::uint8_t>(std::min(255u, red[x] + under));
            out[1] = static_cast<std::uint8_t>(std::min(255u, green[x] + under));
            out[2] = static_cast<std::uint8_t>(std::min(255u, blue[x] + under));
          } else {
            out[0] = OverWhite(red[x], a);
            out[1] = OverWhite(green[x], a);
            out[2] = OverWhite(blue[x], a);
          }
        }
      }
      sink.Commit(true);
    }
    return Ok;
  }

 private:
  // libheif's own default, kept as the ceiling: no HEIF image is wider than its codecs' levels
  // allow by far.
  static constexpr std::uint32_t kLibheifSideLimit = 32768;

  SourceFile file_;
  // After the file: the context reads through it, so it is destroyed first.
  std::unique_ptr<heif_context, ContextFreer> context_;
  std::unique_ptr<heif_image_handle, HandleFreer> handle_;
  // For a grid we stream: its items and the plan.
  std::optional<HeifItems> items_;
  std::optional<GridPlan> grid_;
};

}  // namespace

Status OpenHeifDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  // An AVIF grid without alpha is decoded a row of tiles at a time here (grid_rows.h); libavif
  // would decode it whole.
  if (IsAvifFile(file) && !IsGridWithoutAlpha(file)) {
    // libavif has a view of its own of the file, so that libheif can still have this one for
    // what libavif refuses: a picture beyond its size limit (a grid; libheif checks it against
    // ours), or a file breaking a rule of libavif's that libheif does not keep (the order of
    // boxes in meta, a property it wants and libheif does without).
    SourceFile view = file.Slice(0, file.size());
    if (view.fd() < 0) return OutOfMemory;
    if (OpenAvifDecoder(std::move(view), decoder) == Ok) return Ok;
  }
  return OpenIfHeaderReads<HeifDecoder>(std::move(file), decoder);
}

}  // namespace gdiplus
