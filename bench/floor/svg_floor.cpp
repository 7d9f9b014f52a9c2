// librsvg's own drawing of the document at the size our decoder draws it (the smallest with its
// ratio covering twice the box fit of its stated size) into one cairo surface, as rsvg-convert
// does: the least an SVG can cost. Nothing is composed over white.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "floor.h"

namespace floor_bench {

FloorResult SvgFloor(const char* path) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(path, &error);
  if (handle == nullptr) {
    if (error != nullptr) g_error_free(error);
    return {};
  }
  rsvg_handle_set_dpi(handle, 96);
  double width = 0;
  double height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    gboolean hasViewBox = FALSE;
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox,
                                         &viewBox);
    width = hasViewBox ? viewBox.width : 300;
    height = hasViewBox ? viewBox.height : 150;
  }
  const Size minimum = MinimumDecodeSize({static_cast<std::uint32_t>(std::ceil(width)),
                                          static_cast<std::uint32_t>(std::ceil(height))});
  const double scale = std::max(minimum.width / width, minimum.height / height);
  const int w = static_cast<int>(std::ceil(width * scale - 1e-6));
  const int h = static_cast<int>(std::ceil(height * scale - 1e-6));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, w / width, h / height);
  const RsvgRectangle viewport{0, 0, width, height};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  if (error != nullptr) g_error_free(error);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  if (!drawn) return {};
  return {true, "SVG drawn at " + std::to_string(w) + "x" + std::to_string(h)};
}

}  // namespace floor_bench
