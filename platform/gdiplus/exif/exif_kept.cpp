#include "platform/gdiplus/exif/exif_kept.h"

#include <algorithm>

#include "platform/gdiplus/exif/exif_tags.h"

namespace gdiplus::exif {
namespace {

constexpr std::uint16_t kKeptInIfd0[] = {
    kTagImageDescription, kTagMake,          kTagModel,     kTagDateTime, kTagArtist,
    kTagRating,           kTagRatingPercent, kTagCopyright, kTagXpTitle,  kTagXpComment,
    kTagXpAuthor,         kTagXpKeywords,    kTagXpSubject,
};
constexpr std::uint16_t kKeptInExif[] = {
    // ExposureTime, FNumber, ExposureProgram, SpectralSensitivity, ISO and its kind
    0x829A, 0x829D, 0x8822, 0x8824, 0x8827, 0x8830, 0x8831, 0x8832, 0x8833, 0x8834, 0x8835,
    // ExifVersion, DateTimeOriginal, DateTimeDigitized, their offsets and sub-seconds
    0x9000, 0x9003, 0x9004, 0x9010, 0x9011, 0x9012, 0x9290, 0x9291, 0x9292,
    // shutter, aperture, brightness, bias, max aperture, distance, metering, light, flash,
    // focal length, UserComment (free text, kept as written: it is not read for what it says)
    0x9201, 0x9202, 0x9203, 0x9204, 0x9205, 0x9206, 0x9207, 0x9208, 0x9209, 0x920A, kTagUserComment,
    // FlashpixVersion, ColorSpace, FocalPlaneX/YResolution and unit, ExposureIndex,
    // SensingMethod, FileSource, SceneType
    0xA000, kTagColorSpace, 0xA20E, 0xA20F, 0xA210, 0xA215, 0xA217, 0xA300, 0xA301,
    // rendering, exposure mode, white balance, zoom, 35 mm focal length, scene, gain, contrast,
    // saturation, sharpness, subject distance range
    0xA401, 0xA402, 0xA403, 0xA404, 0xA405, 0xA406, 0xA407, 0xA408, 0xA409, 0xA40A, 0xA40C,
    // CameraOwnerName, LensSpecification, LensMake, LensModel
    0xA430, 0xA432, 0xA433, 0xA434};
constexpr std::uint16_t kKeptInInterop[] = {
    kTagInteropIndex,  // "R98" sRGB, "R03" Adobe RGB
    0x0002,            // InteroperabilityVersion
};

}  // namespace

std::span<const std::uint16_t> KeptTags(Ifd ifd) {
  switch (ifd) {
    case kIfd0:
      return kKeptInIfd0;
    case kExifIfd:
      return kKeptInExif;
    case kInteropIfd:
      return kKeptInInterop;
  }
  return {};
}

bool Kept(Ifd ifd, std::uint16_t tag) {
  const std::span<const std::uint16_t> tags = KeptTags(ifd);
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace gdiplus::exif
