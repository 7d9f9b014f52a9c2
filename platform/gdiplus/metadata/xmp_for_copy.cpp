#include "platform/gdiplus/metadata/xmp_for_copy.h"

#include <cmath>
#include <exiv2/error.hpp>
#include <exiv2/xmp_exiv2.hpp>
#include <mutex>
#include <string>

#include "platform/gdiplus/limits.h"

namespace gdiplus::metadata {
namespace {

// The toolkit and exiv2's namespace registry are process-wide and not safe to use from two
// threads at once; a packet takes well under a millisecond, so copies take turns.
std::mutex& ToolkitLock() {
  static std::mutex lock;
  return lock;
}

// Set up once, with exiv2's messages (a damaged packet is an expected outcome here, reported
// by the empty result) kept off stderr.
bool ToolkitReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    ready = Exiv2::XmpParser::initialize();
  });
  return ready;
}

// The name of the last step of a key: "GPSLatitude" of "Xmp.exif.GPSLatitude" and of
// "Xmp.iptcExt.LocationShown[1]/exif:GPSLatitude", without an index.
std::string LastName(const std::string& key) {
  std::string step;
  if (const auto slash = key.find_last_of('/'); slash != std::string::npos) {
    step = key.substr(slash + 1);
    if (const auto colon = step.find(':'); colon != std::string::npos) step.erase(0, colon + 1);
  } else {
    // "Xmp." PREFIX "." NAME
    const auto dot = key.find('.', 4);
    step = dot == std::string::npos ? key : key.substr(dot + 1);
  }
  if (const auto bracket = step.find('['); bracket != std::string::npos) step.resize(bracket);
  return step;
}

// A position in any namespace and inside any structure: "GPSLatitude", "GpsLongitude" (as
// drones write it), the IPTC location structures' "exif:GPSLatitude".
bool NamesAPosition(const std::string& key) {
  const std::string name = LastName(key);
  return name.size() >= 3 && (name[0] | 0x20) == 'g' && (name[1] | 0x20) == 'p' &&
         (name[2] | 0x20) == 's';
}

bool StartsWith(const std::string& key, const char* prefix) { return key.rfind(prefix, 0) == 0; }

// The old thumbnails, the digests that say the EXIF and TIFF properties match a block the copy
// no longer has, and the pointer to extended XMP, which stays behind.
bool Stale(const std::string& key) {
  return StartsWith(key, "Xmp.xmp.Thumbnails") || key == "Xmp.tiff.NativeDigest" ||
         key == "Xmp.exif.NativeDigest" || key == "Xmp.xmpNote.HasExtendedXMP";
}

void SetIfPresent(Exiv2::XmpData& data, const char* key, const std::string& value) {
  auto it = data.findKey(Exiv2::XmpKey(key));
  if (it != data.end()) it->setValue(value);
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
  const std::lock_guard<std::mutex> hold(ToolkitLock());
  Exiv2::XmpData data;
  const std::string text(packet.begin(), packet.end());
  if (Exiv2::XmpParser::decode(data, text) != 0) return {};

  for (auto it = data.begin(); it != data.end();) {
    const std::string key = it->key();
    it = NamesAPosition(key) || Stale(key) ? data.erase(it) : it + 1;
  }
  if (data.empty()) return {};

  const std::string width = std::to_string(copy.width);
  const std::string height = std::to_string(copy.height);
  SetIfPresent(data, "Xmp.tiff.Orientation", "1");
  SetIfPresent(data, "Xmp.tiff.ImageWidth", width);
  SetIfPresent(data, "Xmp.tiff.ImageLength", height);
  SetIfPresent(data, "Xmp.exif.PixelXDimension", width);
  SetIfPresent(data, "Xmp.exif.PixelYDimension", height);
  SetIfPresent(data, "Xmp.tiff.XResolution", Rational(copy.dpi.x));
  SetIfPresent(data, "Xmp.tiff.YResolution", Rational(copy.dpi.y));
  SetIfPresent(data, "Xmp.tiff.ResolutionUnit", "2");

  std::string out;
  if (Exiv2::XmpParser::encode(
          out, data, Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::readOnlyPacket) != 0 ||
      out.empty() || out.size() > limits::kMaxMetadataBlockBytes) {
    return {};
  }
  return {out.begin(), out.end()};
}

}  // namespace gdiplus::metadata
