// SVG and SVGZ through librsvg: the document is parsed once at open, and drawn at the size the
// drawing asks for (never at its own size and then scaled), band by band into a cairo surface,
// transparency composed over white.
//
// Nothing outside the document is ever read: the handle is made from the bytes, with no base
// URI, and librsvg then loads no referenced file or URL at all (only `data:` URLs, which are
// part of the document).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/decode/image_buffer.h"
#include "platform/gdiplus/decode/svg/rsvg_library.h"
#include "platform/gdiplus/decode/svg/svg_document.h"
#include "platform/gdiplus/decode/svg/svg_prepare.h"
#include "platform/gdiplus/decode/svg/svg_size.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

constexpr std::uint32_t kSinkBandRows = 16;

struct HandleUnref {
  void operator()(RsvgHandle* handle) const { Rsvg()->g_object_unref(handle); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { Rsvg()->cairo_surface_destroy(surface); }
};
struct ContextDestroy {
  void operator()(cairo_t* cr) const { Rsvg()->cairo_destroy(cr); }
};

struct DrawnSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The smallest size with the document's ratio that covers the request on both axes, within
// what cairo draws and what a target may be. A request within the document's own size gets no
// more than that size (rounding up must not add a row); a larger one is drawn larger, since a
// drawing loses nothing by it.
DrawnSize DrawnSizeFor(const SvgSize& natural, std::uint32_t minWidth, std::uint32_t minHeight,
                       const ImageInfo& info) {
  double scale =
      std::max(std::max(minWidth, 1u) / natural.width, std::max(minHeight, 1u) / natural.height);
  const double side = limits::kMaxSvgDrawnSide;
  scale = std::min({scale, side / natural.width, side / natural.height,
                    std::sqrt(static_cast<double>(limits::kMaxTargetPixels) /
                              (natural.width * natural.height))});
  auto round = [](double v) {
    return static_cast<std::uint32_t>(
        std::clamp(std::ceil(v - 1e-6), 1.0, static_cast<double>(limits::kMaxSvgDrawnSide)));
  };
  DrawnSize size{round(natural.width * scale), round(natural.height * scale)};
  if (minWidth <= info.width && minHeight <= info.height) {
    size.width = std::min(size.width, info.width);
    size.height = std::min(size.height, info.height);
  }
  return size;
}

// Premultiplied ARGB (cairo's native-endian words) over white, into 8-bit RGB.
void ComposeOverWhite(const std::uint8_t* argb, std::uint32_t width, std::uint8_t* rgb) {
  for (std::uint32_t x = 0; x < width; ++x) {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, argb + std::size_t{x} * 4, 4);
    const std::uint32_t white = 255 - (pixel >> 24);
    rgb[0] = static_cast<std::uint8_t>(((pixel >> 16) & 0xFF) + white);
    rgb[1] = static_cast<std::uint8_t>(((pixel >> 8) & 0xFF) + white);
    rgb[2] = static_cast<std::uint8_t>((pixel & 0xFF) + white);
    rgb += 3;
  }
}

class SvgDecoder final : public Decoder {
 public:
  explicit SvgDecoder(SourceFile file) : file_(std::move(file)) {}

  Status ReadHeader() {
    const RsvgLibrary* library = Rsvg();
    if (library == nullptr) return UnknownImageFormat;
    const RsvgLibrary& rsvg = *library;
    std::vector<std::uint8_t> xml;
    if (const Status status = ReadSvgDocument(file_, xml); status != Ok) return status;
    GError* error = nullptr;
    handle_.reset(rsvg.rsvg_handle_new_from_data(xml.data(), xml.size(), &error));
    if (error != nullptr) rsvg.g_error_free(error);
    if (handle_ == nullptr) return UnknownImageFormat;
    rsvg.rsvg_handle_set_dpi(handle_.get(), kSvgDpi);
    natural_ = NaturalSvgSize(handle_.get());
    if (!std::isfinite(natural_.width) || !std::isfinite(natural_.height) || natural_.width <= 0 ||
        natural_.height <= 0) {
      return UnknownImageFormat;
    }
    const double side = limits::kMaxSourceSide + 1.0;
    const Status status = CheckSourceSize(
        static_cast<std::uint64_t>(std::ceil(std::min(natural_.width, side) - 1e-6)),
        static_cast<std::uint64_t>(std::ceil(std::min(natural_.height, side) - 1e-6)));
    if (status != Ok) return status;
    info_.width = static_cast<std::uint32_t>(std::ceil(natural_.width - 1e-6));
    info_.height = static_cast<std::uint32_t>(std::ceil(natural_.height - 1e-6));
    return Ok;
  }

  Status DecodeRows(RowSink& sink, std::uint32_t minWidth, std::uint32_t minHeight) override {
    const RsvgLibrary& rsvg = *Rsvg();
    const DrawnSize size = DrawnSizeFor(natural_, minWidth, minHeight, info_);
    const std::uint64_t rowBytes = std::uint64_t{size.width} * 4;
    const std::uint32_t bandRows = static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(limits::kMaxSvgBandBytes / rowBytes, 1, size.height));
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(rsvg.cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(size.width), static_cast<int>(bandRows)));
    if (rsvg.cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return OutOfMemory;
    if (const Status status = sink.Begin(size.width, size.height, kSinkBandRows); status != Ok) {
      return status;
    }
    const RsvgRectangle viewport{0, 0, natural_.width, natural_.height};
    for (std::uint32_t top = 0; top < size.height; top += bandRows) {
      const std::uint32_t rows = std::min(bandRows, size.height - top);
      const bool drawn = DrawBand(surface.get(), viewport, size, top);
      if (!drawn && top == 0) return GenericError;  // nothing of it could be drawn
      if (!drawn) return Ok;                        // the sink pads the rest white
      const std::uint8_t* pixels = rsvg.cairo_image_surface_get_data(surface.get());
      const std::size_t stride =
          static_cast<std::size_t>(rsvg.cairo_image_surface_get_stride(surface.get()));
      for (std::uint32_t done = 0; done < rows;) {
        const std::uint32_t count = std::min(kSinkBandRows, rows - done);
        std::uint8_t* out = sink.Next(count);
        if (out == nullptr) return GenericError;
        for (std::uint32_t r = 0; r < count; ++r) {
          ComposeOverWhite(pixels + (done + r) * stride, size.width, out + r * sink.Stride());
        }
        sink.Commit(true);
        done += count;
      }
    }
    return Ok;
  }

 private:
  // The rows from `top` on, as many as the surface holds, drawn into it from transparent.
  bool DrawBand(cairo_surface_t* surface, const RsvgRectangle& viewport, const DrawnSize& size,
                std::uint32_t top) {
    const RsvgLibrary& rsvg = *Rsvg();
    UsePreparedFonts();
    std::unique_ptr<cairo_t, ContextDestroy> cr(rsvg.cairo_create(surface));
    rsvg.cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
    rsvg.cairo_paint(cr.get());
    rsvg.cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    rsvg.cairo_translate(cr.get(), 0, -static_cast<double>(top));
    rsvg.cairo_scale(cr.get(), size.width / natural_.width, size.height / natural_.height);
    GError* error = nullptr;
    const bool drawn = rsvg.rsvg_handle_render_document(handle_.get(), cr.get(), &viewport, &error);
    if (error != nullptr) rsvg.g_error_free(error);
    rsvg.cairo_surface_flush(surface);
    return drawn && rsvg.cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
  }

  SourceFile file_;
  std::unique_ptr<RsvgHandle, HandleUnref> handle_;
  SvgSize natural_;
};

}  // namespace

Status OpenSvgDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  return OpenIfHeaderReads<SvgDecoder>(std::move(file), decoder);
}

}  // namespace gdiplus
