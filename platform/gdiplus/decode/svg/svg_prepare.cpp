#include "platform/gdiplus/decode/svg/svg_prepare.h"

#include <cstring>
#include <mutex>

#include "platform/gdiplus/decode/svg/rsvg_library.h"

namespace gdiplus {
namespace {

// cairo keeps up to ten font files open and reopens the others from their files when they are
// used again, so the warm-up stays within ten faces, those documents use most: sans-serif in
// four styles, serif in two, monospace, and librsvg's own default family (Times New Roman, as
// fontconfig resolves it) in three, for text that names no family.
constexpr char kWarmUp[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
    R"(width="64" height="64">)"
    R"(<text x="0" y="10" font-family="sans-serif">Ag</text>)"
    R"(<text x="0" y="20" font-family="sans-serif" font-weight="bold">Ag</text>)"
    R"(<text x="0" y="30" font-family="sans-serif" font-style="italic">Ag</text>)"
    R"(<text x="0" y="30" font-family="sans-serif" font-weight="bold" font-style="italic">Ag</text>)"
    R"(<text x="0" y="40" font-family="serif">Ag</text>)"
    R"(<text x="0" y="40" font-family="serif" font-weight="bold">Ag</text>)"
    R"(<text x="0" y="50" font-family="monospace">Ag</text>)"
    R"(<text x="0" y="60">Ag</text>)"
    R"(<text x="0" y="60" font-weight="bold">Ag</text>)"
    R"(<text x="0" y="60" font-style="italic">Ag</text>)"
    R"(<image width="1" height="1" xlink:href="data:image/png;base64,)"
    R"(iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=="/>)"
    R"(<image width="1" height="1" xlink:href="data:image/jpeg;base64,)"
    R"(/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJ)"
    R"(DRENDg8QEBEQCgwSExIQEw8QEBD/2wBDAQMDAwQDBAgEBAgQCwkLEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQ)"
    R"(EBAQEBAQEBAQEBAQEBAQEBD/wAARCAACAAIDAREAAhEBAxEB/8QAFAABAAAAAAAAAAAAAAAAAAAACP/EABQQAQAAAAAA)"
    R"(AAAAAAAAAAAAAAD/xAAVAQEBAAAAAAAAAAAAAAAAAAAHCf/EABQRAQAAAAAAAAAAAAAAAAAAAAD/2gAMAwEAAhEDEQA/)"
    R"(ADoDFU3/2Q=="/>)"
    R"(<image width="1" height="1" xlink:href="data:image/gif;base64,)"
    R"(R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"/>)"
    R"(</svg>)";

void DrawWarmUp(const RsvgLibrary& rsvg) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg.rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(kWarmUp),
                                                      std::strlen(kWarmUp), &error);
  if (error != nullptr) rsvg.g_error_free(error);
  if (handle == nullptr) return;
  cairo_surface_t* surface = rsvg.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
  cairo_t* cr = rsvg.cairo_create(surface);
  const RsvgRectangle viewport{0, 0, 64, 64};
  rsvg.rsvg_handle_render_document(handle, cr, &viewport, &error);
  if (error != nullptr) rsvg.g_error_free(error);
  rsvg.cairo_destroy(cr);
  rsvg.cairo_surface_destroy(surface);
  rsvg.g_object_unref(handle);
}

// The font map of the thread that warmed up, with the faces it loaded; never released.
void* preparedFonts = nullptr;

}  // namespace

void UsePreparedFonts() {
  const RsvgLibrary* library = Rsvg();
  if (library == nullptr || preparedFonts == nullptr ||
      library->pango_cairo_font_map_set_default == nullptr) {
    return;
  }
  library->pango_cairo_font_map_set_default(preparedFonts);
}

void PrepareSvg() {
  static std::once_flag once;
  std::call_once(once, [] {
    const RsvgLibrary* library = Rsvg();
    if (library == nullptr) return;
    const RsvgLibrary& rsvg = *library;
    // A font refused later is reported by Pango on stderr, per size drawn; the text is then
    // drawn in another face or not at all, which is the outcome, not news.
    rsvg.g_log_set_handler(
        "Pango", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    DrawWarmUp(rsvg);
    if (rsvg.pango_cairo_font_map_get_default != nullptr) {
      // Set as this thread's default it holds a reference for as long as the thread lives,
      // which is the process's life: the spawner's, and every worker forked from it.
      preparedFonts = rsvg.pango_cairo_font_map_get_default();
    }
  });
}

}  // namespace gdiplus
