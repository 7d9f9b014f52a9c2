// librsvg, and the cairo and GLib calls drawing with it takes, loaded when the first SVG is
// opened (or by PrepareDecoders) rather than linked: librsvg brings some fifty libraries with
// it, which cost every process about 14 MB of memory at start whether it ever reads an SVG
// or not.
#pragma once

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace gdiplus {

#define VELMORA_RSVG_CALLS(X)                 \
  X(rsvg_handle_new_from_data)                \
  X(rsvg_handle_set_dpi)                      \
  X(rsvg_handle_get_intrinsic_size_in_pixels) \
  X(rsvg_handle_get_intrinsic_dimensions)     \
  X(rsvg_handle_render_document)              \
  X(g_object_unref)                           \
  X(g_error_free)                             \
  X(g_log_set_handler)                        \
  X(cairo_image_surface_create)               \
  X(cairo_image_surface_get_data)             \
  X(cairo_image_surface_get_stride)           \
  X(cairo_surface_status)                     \
  X(cairo_surface_flush)                      \
  X(cairo_surface_destroy)                    \
  X(cairo_create)                             \
  X(cairo_status)                             \
  X(cairo_destroy)                            \
  X(cairo_set_operator)                       \
  X(cairo_paint)                              \
  X(cairo_translate)                          \
  X(cairo_scale)

struct RsvgLibrary {
#define VELMORA_RSVG_MEMBER(name) decltype(&::name) name = nullptr;
  VELMORA_RSVG_CALLS(VELMORA_RSVG_MEMBER)
#undef VELMORA_RSVG_MEMBER
  // Pango's, through librsvg (its headers are not needed for two calls): the font map a
  // thread's text is drawn with, which Pango keeps per thread.
  void* (*pango_cairo_font_map_get_default)() = nullptr;
  void (*pango_cairo_font_map_set_default)(void* fontMap) = nullptr;
};

// The library, loaded once per process; null where it cannot be loaded (then no SVG is read).
const RsvgLibrary* Rsvg();

}  // namespace gdiplus
