#include "platform/gdiplus/decode/svg/rsvg_library.h"

#include <dlfcn.h>

#include <mutex>

namespace gdiplus {
namespace {

// The run-time name of Debian's librsvg2-2; cairo's and GLib's calls are found through it.
constexpr char kSoname[] = "librsvg-2.so.2";

const RsvgLibrary* Load() {
  void* handle = ::dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  static RsvgLibrary library;
  bool complete = true;
#define VELMORA_RSVG_RESOLVE(name)                                            \
  library.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
  complete = complete && library.name != nullptr;
  VELMORA_RSVG_CALLS(VELMORA_RSVG_RESOLVE)
#undef VELMORA_RSVG_RESOLVE
  // Optional: without them each thread loads its own fonts.
  library.pango_cairo_font_map_get_default =
      reinterpret_cast<void* (*)()>(::dlsym(handle, "pango_cairo_font_map_get_default"));
  library.pango_cairo_font_map_set_default =
      reinterpret_cast<void (*)(void*)>(::dlsym(handle, "pango_cairo_font_map_set_default"));
  // The library stays loaded for the process: its types and caches live as long.
  return complete ? &library : nullptr;
}

}  // namespace

const RsvgLibrary* Rsvg() {
  static std::once_flag once;
  static const RsvgLibrary* library = nullptr;
  std::call_once(once, [] { library = Load(); });
  return library;
}

}  // namespace gdiplus
