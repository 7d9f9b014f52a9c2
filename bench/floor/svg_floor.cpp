// librsvg's own drawing of the document at the size our decoder draws it (the smallest with its
// ratio covering twice the box fit of its stated size) into one cairo surface, as rsvg-convert
// does: the least an SVG can cost. Nothing is composed over white. librsvg is loaded only here,
// as the product loads it, so that the floor of every other format carries none of it.
#include <cairo.h>
#include <dlfcn.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "floor.h"

namespace floor_bench {
namespace {

#define SVG_FLOOR_CALLS(X)                    \
  X(rsvg_handle_new_from_file)                \
  X(rsvg_handle_set_dpi)                      \
  X(rsvg_handle_get_intrinsic_size_in_pixels) \
  X(rsvg_handle_get_intrinsic_dimensions)     \
  X(rsvg_handle_render_document)              \
  X(g_error_free)                             \
  X(g_object_unref)                           \
  X(cairo_image_surface_create)               \
  X(cairo_create)                             \
  X(cairo_scale)                              \
  X(cairo_destroy)                            \
  X(cairo_surface_destroy)

struct Rsvg {
#define SVG_FLOOR_MEMBER(name) decltype(&::name) name = nullptr;
  SVG_FLOOR_CALLS(SVG_FLOOR_MEMBER)
#undef SVG_FLOOR_MEMBER
  bool Load() {
    void* library = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    bool all = true;
#define SVG_FLOOR_RESOLVE(name)                                      \
  name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  all = all && name != nullptr;
    SVG_FLOOR_CALLS(SVG_FLOOR_RESOLVE)
#undef SVG_FLOOR_RESOLVE
    return all;
  }
};

}  // namespace

FloorResult SvgFloor(const char* path) {
  static Rsvg rsvg;
  static const bool loaded = rsvg.Load();
  if (!loaded) return {};
  GError* error = nullptr;
  RsvgHandle* handle = rsvg.rsvg_handle_new_from_file(path, &error);
  if (handle == nullptr) {
    if (error != nullptr) rsvg.g_error_free(error);
    return {};
  }
  rsvg.rsvg_handle_set_dpi(handle, 96);
  double width = 0;
  double height = 0;
  if (!rsvg.rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    gboolean hasViewBox = FALSE;
    RsvgRectangle viewBox{};
    rsvg.rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr,
                                              &hasViewBox, &viewBox);
    width = hasViewBox ? viewBox.width : 300;
    height = hasViewBox ? viewBox.height : 150;
  }
  const Size minimum = MinimumDecodeSize({static_cast<std::uint32_t>(std::ceil(width)),
                                          static_cast<std::uint32_t>(std::ceil(height))});
  const double scale = std::max(minimum.width / width, minimum.height / height);
  const int w = static_cast<int>(std::ceil(width * scale - 1e-6));
  const int h = static_cast<int>(std::ceil(height * scale - 1e-6));
  cairo_surface_t* surface = rsvg.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = rsvg.cairo_create(surface);
  rsvg.cairo_scale(cr, w / width, h / height);
  const RsvgRectangle viewport{0, 0, width, height};
  const bool drawn = rsvg.rsvg_handle_render_document(handle, cr, &viewport, &error);
  if (error != nullptr) rsvg.g_error_free(error);
  rsvg.cairo_destroy(cr);
  rsvg.cairo_surface_destroy(surface);
  rsvg.g_object_unref(handle);
  if (!drawn) return {};
  return {true, "SVG drawn at " + std::to_string(w) + "x" + std::to_string(h)};
}

}  // namespace floor_bench
