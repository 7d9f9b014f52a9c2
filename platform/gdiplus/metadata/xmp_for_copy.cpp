#include "platform/gdiplus/metadata/xmp_for_copy.h"

#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/gdiplus/limits.h"

namespace gdiplus::metadata {
namespace {

constexpr char kNsXmpNote[] = "http://ns.adobe.com/xmp/note/";

struct XmpFree {
  void operator()(XmpPtr xmp) const { xmp_free(xmp); }
};
struct StringFree {
  void operator()(XmpStringPtr s) const { xmp_string_free(s); }
};
struct IteratorFree {
  void operator()(XmpIteratorPtr it) const { xmp_iterator_free(it); }
};
using XmpString = std::unique_ptr<_XmpString, StringFree>;

// The toolkit is set up once per process and never torn down: a copy may be saved from any
// thread at any time.
bool ToolkitReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = xmp_init(); });
  return ready;
}

// "exif:GPSLatitude", "Iptc4xmpExt:LocationShown[1]/exif:GPSLatitude", "drone-dji:GpsLatitude":
// the last step's name without its prefix or index starts with "GPS" in any case.
bool NamesAPosition(const std::string& path) {
  std::string step = path.substr(path.find_last_of('/') + 1);
  if (const auto bracket = step.find('['); bracket != std::string::npos) step.resize(bracket);
  const auto colon = step.find(':');
  const std::string name = colon == std::string::npos ? step : step.substr(colon + 1);
  return name.size() >= 3 && (name[0] | 0x20) == 'g' && (name[1] | 0x20) == 'p' &&
         (name[2] | 0x20) == 's';
}

// Every property of the packet as (namespace, path), the subtrees of those `skip` picks left
// out and listed in `skipped`.
template <typename Skip>
std::size_t Walk(XmpPtr xmp, Skip skip, std::vector<std::pair<std::string, std::string>>& skipped) {
  std::unique_ptr<_XmpIterator, IteratorFree> it(
      xmp_iterator_new(xmp, nullptr, nullptr, XMP_ITER_PROPERTIES));
  XmpString schema(xmp_string_new());
  XmpString path(xmp_string_new());
  if (!it || !schema || !path) return 0;
  std::size_t properties = 0;
  while (xmp_iterator_next(it.get(), schema.get(), path.get(), nullptr, nullptr)) {
    const std::string name = xmp_string_cstr(path.get());
    if (name.empty()) continue;  // the namespace's own node
    if (skip(name)) {
      skipped.emplace_back(xmp_string_cstr(schema.get()), name);
      xmp_iterator_skip(it.get(), XMP_ITER_SKIPSUBTREE);
      continue;
    }
    ++properties;
  }
  return properties;
}

void SetIfPresent(XmpPtr xmp, const char* ns, const char* name, const std::string& value) {
  if (xmp_has_property(xmp, ns, name)) xmp_set_property(xmp, ns, name, value.c_str(), 0);
}

std::string Rational(float dpi) {
  const double value = std::fmax(1.0, static_cast<double>(dpi));
  if (std::fabs(value - std::round(value)) <= 1e-6) {
    return std::to_string(std::lround(value)) + "/1";
  }
  return std::to_string(std::lround(value * 1000)) + "/1000";
}

}  // namespace

std::vector<std::uint8_t> XmpForCopy(Bytes packet, const CopyFacts& copy) {
  if (packet.empty() || packet.size() > limits::kMaxMetadataBlockBytes || !ToolkitReady()) {
    return {};
  }
  std::unique_ptr<_Xmp, XmpFree> xmp(
      xmp_new(reinterpret_cast<const char*>(packet.data()), packet.size()));
  if (!xmp) return {};
  XmpPtr x = xmp.get();

  std::vector<std::pair<std::string, std::string>> positions;
  Walk(x, NamesAPosition, positions);
  for (const auto& [ns, path] : positions) xmp_delete_property(x, ns.c_str(), path.c_str());
  // The old picture, shrunk; the digests that say the EXIF and TIFF properties match a block
  // the copy no longer has; the pointer to extended XMP, which stays behind.
  xmp_delete_property(x, NS_XAP, "Thumbnails");
  xmp_delete_property(x, NS_TIFF, "NativeDigest");
  xmp_delete_property(x, NS_EXIF, "NativeDigest");
  xmp_delete_property(x, kNsXmpNote, "HasExtendedXMP");

  std::vector<std::pair<std::string, std::string>> none;
  if (Walk(x, [](const std::string&) { return false; }, none) == 0) return {};

  const std::string width = std::to_string(copy.width);
  const std::string height = std::to_string(copy.height);
  SetIfPresent(x, NS_TIFF, "Orientation", "1");
  SetIfPresent(x, NS_TIFF, "ImageWidth", width);
  SetIfPresent(x, NS_TIFF, "ImageLength", height);
  SetIfPresent(x, NS_EXIF, "PixelXDimension", width);
  SetIfPresent(x, NS_EXIF, "PixelYDimension", height);
  SetIfPresent(x, NS_TIFF, "XResolution", Rational(copy.dpi.x));
  SetIfPresent(x, NS_TIFF, "YResolution", Rational(copy.dpi.y));
  SetIfPresent(x, NS_TIFF, "ResolutionUnit", "2");

  XmpString out(xmp_string_new());
  if (!out || !xmp_serialize(x, out.get(), XMP_SERIAL_USECOMPACTFORMAT | XMP_SERIAL_READONLYPACKET,
                             0)) {
    return {};
  }
  const auto* text = reinterpret_cast<const std::uint8_t*>(xmp_string_cstr(out.get()));
  const std::size_t length = xmp_string_len(out.get());
  if (length == 0 || length > limits::kMaxMetadataBlockBytes) return {};
  return {text, text + length};
}

}  // namespace gdiplus::metadata
