#include "platform/gdiplus/metadata/xmp_for_copy.h"

#include <algorithm>
#include <cmath>
#include <exiv2/error.hpp>
#include <exiv2/properties.hpp>
#include <exiv2/xmp_exiv2.hpp>
#include <mutex>
#include <string>

#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/metadata/never_kept.h"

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

// Whether any step of the key's path is never kept: "Xmp.exif.GPSLatitude",
// "Xmp.iptcExt.LocationShown[1]/exif:GPSLatitude", "Xmp.xmp.Thumbnails[1]/xmpGImg:image" all
// are. Each step is judged by its own name and namespace; qualifiers (xml:lang) are not steps.
bool NeverKept(const Exiv2::Xmpdatum& datum) {
  const std::string key = datum.key();
  // "Xmp." PREFIX "." PATH
  std::string prefix = datum.groupName();
  std::size_t at = key.find('.', 4);
  if (at == std::string::npos) return false;
  std::string path = key.substr(at + 1);
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    std::string step = path.substr(start, end - start);
    if (!step.empty() && step[0] != '?') {
      if (start != 0) {
        const std::size_t colon = step.find(':');
        if (colon != std::string::npos) {
          prefix = step.substr(0, colon);
          step.erase(0, colon + 1);
        }
      }
      if (const auto bracket = step.find('['); bracket != std::string::npos) step.resize(bracket);
      if (XmpPropertyNeverKept(Exiv2::XmpProperties::ns(prefix), step)) return true;
    }
    start = end + 1;
  }
  return false;
}

// The digests that say the EXIF and TIFF properties match a block the copy does not have, and
// the pointer to extended XMP, which stays behind.
// Face regions too (MWG's and Microsoft's): their areas are drawn on the picture as stored,
// and nothing here says how the copy was turned from it.
bool Stale(const Exiv2::Xmpdatum& datum) {
  const std::string uri = Exiv2::XmpProperties::ns(datum.groupName());
  const std::string top = datum.tagName().substr(0, datum.tagName().find_first_of("[/"));
  if ((uri == "http://www.metadataworkinggroup.com/schemas/regions/" && top == "Regions") ||
      (uri == "http://ns.microsoft.com/photo/1.2/" && top == "RegionInfo")) {
    return true;
  }
  const std::string key = datum.key();
  return key == "Xmp.tiff.NativeDigest" || key == "Xmp.exif.NativeDigest" ||
         key == "Xmp.xmpNote.HasExtendedXMP";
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

// exiv2 takes a namespace URI without its final "/" for the one with it and writes it back
// with its own spelling ("http://ns.microsoft.com/photo/1.0" comes out with a trailing slash,
// which readers take for another namespace). Each URI the packet declares is written back as
// the packet spelled it: a URI appears in the serialised packet only in its declarations.
void KeepNamespaceSpelling(const std::string& packet, std::string& out) {
  for (const char quote : {'"', '\''}) {
    const std::string open = std::string("=") + quote;
    for (std::size_t at = packet.find("xmlns:"); at != std::string::npos;
         at = packet.find("xmlns:", at + 1)) {
      const std::size_t begin = packet.find(open, at);
      if (begin == std::string::npos || begin > packet.find_first_of(" \t\r\n>", at)) continue;
      const std::size_t end = packet.find(quote, begin + 2);
      if (end == std::string::npos) break;
      const std::string uri = packet.substr(begin + 2, end - begin - 2);
      if (uri.empty() || uri.back() == '/' || uri.back() == '#') continue;
      const std::string theirs = "=\"" + uri + "/\"";
      if (packet.find(uri + "/") != std::string::npos) continue;
      for (std::size_t hit = out.find(theirs); hit != std::string::npos;
           hit = out.find(theirs, hit)) {
        out.replace(hit, theirs.size(), "=\"" + uri + "\"");
      }
    }
  }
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
    it = NeverKept(*it) || Stale(*it) ? data.erase(it) : it + 1;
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
      out.empty()) {
    return {};
  }
  KeepNamespaceSpelling(text, out);
  if (out.size() > limits::kMaxMetadataBlockBytes) return {};
  return {out.begin(), out.end()};
}

}  // namespace gdiplus::metadata
