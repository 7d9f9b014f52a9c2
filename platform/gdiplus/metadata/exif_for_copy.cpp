#include "platform/gdiplus/metadata/exif_for_copy.h"

#include <algorithm>
#include <cmath>

#include "platform/gdiplus/exif/exif_kept.h"
#include "platform/gdiplus/exif/exif_layout.h"
#include "platform/gdiplus/exif/exif_structure.h"
#include "platform/gdiplus/exif/exif_tags.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus::metadata {
namespace {

using namespace exif;

// Dots per inch as a rational: whole numbers exactly, anything else to 1/1000.
bool PutDpi(Layout& layout, std::uint16_t tag, float dpi) {
  const double value = std::clamp(static_cast<double>(dpi), 1.0, 1e6);
  if (std::fabs(value - std::round(value)) > 1e-6) {
    return layout.PutRational(kIfd0, tag, static_cast<std::uint32_t>(std::lround(value * 1000)),
                              1000);
  }
  return layout.PutRational(kIfd0, tag, static_cast<std::uint32_t>(std::lround(value)), 1);
}

}  // namespace

std::vector<std::uint8_t> ExifForCopy(Bytes exif, const CopyFacts& copy) {
  if (exif.empty() || exif.size() > limits::kMaxMetadataBlockBytes) return {};
  const std::optional<Structure> source = ReadStructure(exif);
  if (!source || !source->Sound()) return {};

  Layout layout(source->bigEndian());
  for (Ifd ifd : {kIfd0, kExifIfd, kInteropIfd}) {
    for (const Entry& entry : source->directory(ifd).entries) {
      if (!Kept(ifd, entry.tag)) continue;
      // A kept field that lies about where its value is makes the rest a guess.
      if (entry.outside) return {};
      if (!layout.Put(ifd, entry)) return {};
    }
  }
  if (layout.empty()) return {};

  // What the resize made of the picture: upright, the copy's size and resolution.
  const bool exifDirectory = !layout.fields(kExifIfd).empty();
  if (!layout.PutShort(kIfd0, kTagOrientation, 1) || !PutDpi(layout, kTagXResolution, copy.dpi.x) ||
      !PutDpi(layout, kTagYResolution, copy.dpi.y) ||
      !layout.PutShort(kIfd0, kTagResolutionUnit, kUnitInch) ||
      (exifDirectory && !layout.PutLong(kExifIfd, kTagPixelXDimension, copy.width)) ||
      (exifDirectory && !layout.PutLong(kExifIfd, kTagPixelYDimension, copy.height))) {
    return {};
  }
  return layout.Bytes();
}

}  // namespace gdiplus::metadata
