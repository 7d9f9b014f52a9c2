#include "platform/gdiplus/metadata/never_kept.h"

#include <algorithm>
#include <cctype>

namespace gdiplus::metadata {
namespace {

using M = Meaning;
using X = XmpRule::Match;

constexpr char kDarwinCore[] = "http://rs.tdwg.org/dwc/terms/";

constexpr XmpRule kXmp[] = {
    // Positions under any name: exif:GPSLatitude, a drone's GpsLongitude, the GPS fields
    // inside Iptc4xmpExt:LocationShown and LocationCreated, and coordinates however named.
    {M::kPlace, X::kStarts, nullptr, "gps"},
    {M::kPlace, X::kContains, nullptr, "latitude"},
    {M::kPlace, X::kContains, nullptr, "longitude"},
    {M::kPlace, X::kContains, nullptr, "altitude"},
    {M::kPlace, X::kContains, nullptr, "coordinates"},
    // Darwin Core's location terms other than names (country, locality stay).
    {M::kPlace, X::kIs, kDarwinCore, "verbatimCoordinateSystem"},
    {M::kPlace, X::kIs, kDarwinCore, "verbatimSRS"},
    {M::kPlace, X::kIs, kDarwinCore, "geodeticDatum"},
    {M::kPlace, X::kIs, kDarwinCore, "coordinateUncertaintyInMeters"},
    {M::kPlace, X::kIs, kDarwinCore, "coordinatePrecision"},
    {M::kPlace, X::kIs, kDarwinCore, "pointRadiusSpatialFit"},
    {M::kPlace, X::kStarts, kDarwinCore, "footprint"},
    {M::kPlace, X::kContains, kDarwinCore, "elevation"},
    {M::kPlace, X::kContains, kDarwinCore, "depth"},
    {M::kPlace, X::kContains, kDarwinCore, "distanceAboveSurface"},
    // Drones' flight records: position, altitudes, headings, speeds, the drone's own id.
    {M::kPlace, X::kNamespace, "http://www.dji.com/drone-dji/1.0/", nullptr},
    {M::kPlace, X::kNamespace, "http://www.parrot.com/drone-parrot/1.0/", nullptr},
    // Serial numbers and unique ids of body and lens: aux:SerialNumber, aux:LensSerialNumber,
    // exifEX:BodySerialNumber, exifEX:LensSerialNumber, vendors' own, exif:ImageUniqueID
    // (which some cameras make of the body's serial), a drone's DroneID.
    {M::kIdentity, X::kContains, nullptr, "serialnumber"},
    {M::kIdentity, X::kContains, nullptr, "uniqueid"},
    {M::kIdentity, X::kIs, nullptr, "droneid"},
    // The maker's private notes carried in XMP (exif:MakerNote, exifEX:MakerNote).
    {M::kMakerNote, X::kContains, nullptr, "makernote"},
    // xmp:Thumbnails and its images.
    {M::kThumbnail, X::kContains, nullptr, "thumbnail"},
};

// The EXIF fields named here are checked against ../exif/exif_kept.h by a test: none of them
// may be kept there.
constexpr ExifRule kExif[] = {
    {M::kMakerNote, 1, 0x927C},  // MakerNote
    {M::kIdentity, 1, 0xA420},   // ImageUniqueID
    {M::kIdentity, 1, 0xA431},   // BodySerialNumber
    {M::kIdentity, 1, 0xA435},   // LensSerialNumber
    {M::kPlace, 0, 0x8825},      // the GPS directory's pointer
    {M::kThumbnail, 0, 0x0201},  // JPEGInterchangeFormat (IFD 1's thumbnail)
    {M::kThumbnail, 0, 0x0202},  // JPEGInterchangeFormatLength
};

constexpr IptcRule kIptc[] = {
    // 2:200 ObjectPreviewFileFormat, 2:201 ObjectPreviewFileVersion, 2:202 ObjectPreviewData.
    {M::kThumbnail, 2, 200, 202},
};

// Whether `b` stands in `a` at `at`, letters compared without case.
bool SameAt(std::string_view a, std::string_view b, std::size_t at) {
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[at + i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool Matches(const XmpRule& rule, std::string_view uri, std::string_view name) {
  if (rule.uri != nullptr && uri != rule.uri) return false;
  if (rule.match == X::kNamespace) return true;
  const std::string_view text(rule.text);
  if (name.size() < text.size()) return false;
  switch (rule.match) {
    case X::kStarts:
      return SameAt(name, text, 0);
    case X::kIs:
      return name.size() == text.size() && SameAt(name, text, 0);
    case X::kContains:
      for (std::size_t at = 0; at + text.size() <= name.size(); ++at) {
        if (SameAt(name, text, at)) return true;
      }
      return false;
    case X::kNamespace:
      return true;
  }
  return false;
}

}  // namespace

std::span<const XmpRule> XmpNeverKept() { return kXmp; }
std::span<const ExifRule> ExifNeverKept() { return kExif; }
std::span<const IptcRule> IptcNeverKept() { return kIptc; }

bool XmpPropertyNeverKept(std::string_view uri, std::string_view name) {
  return std::any_of(std::begin(kXmp), std::end(kXmp),
                     [&](const XmpRule& rule) { return Matches(rule, uri, name); });
}

bool IptcDatasetNeverKept(std::uint8_t record, std::uint8_t dataset) {
  return std::any_of(std::begin(kIptc), std::end(kIptc), [&](const IptcRule& rule) {
    return record == rule.record && dataset >= rule.first && dataset <= rule.last;
  });
}

}  // namespace gdiplus::metadata
