// The EXIF tags and field types the layer reads or writes, by their numbers in the EXIF
// standard (and Microsoft's, for the rating and the XP fields Windows writes into IFD 0).
#pragma once

#include <cstddef>
#include <cstdint>

namespace gdiplus::exif {

// IFD 0.
inline constexpr std::uint16_t kTagImageDescription = 0x010E;
inline constexpr std::uint16_t kTagMake = 0x010F;
inline constexpr std::uint16_t kTagModel = 0x0110;
inline constexpr std::uint16_t kTagOrientation = 0x0112;
inline constexpr std::uint16_t kTagXResolution = 0x011A;
inline constexpr std::uint16_t kTagYResolution = 0x011B;
inline constexpr std::uint16_t kTagResolutionUnit = 0x0128;
inline constexpr std::uint16_t kTagDateTime = 0x0132;
inline constexpr std::uint16_t kTagArtist = 0x013B;
inline constexpr std::uint16_t kTagYCbCrPositioning = 0x0213;
inline constexpr std::uint16_t kTagRating = 0x4746;
inline constexpr std::uint16_t kTagRatingPercent = 0x4749;
inline constexpr std::uint16_t kTagCopyright = 0x8298;
inline constexpr std::uint16_t kTagExifIfd = 0x8769;
inline constexpr std::uint16_t kTagGpsIfd = 0x8825;
inline constexpr std::uint16_t kTagXpTitle = 0x9C9B;
inline constexpr std::uint16_t kTagXpComment = 0x9C9C;
inline constexpr std::uint16_t kTagXpAuthor = 0x9C9D;
inline constexpr std::uint16_t kTagXpKeywords = 0x9C9E;
inline constexpr std::uint16_t kTagXpSubject = 0x9C9F;

// The EXIF directory.
inline constexpr std::uint16_t kTagComponentsConfiguration = 0x9101;
inline constexpr std::uint16_t kTagMakerNote = 0x927C;
inline constexpr std::uint16_t kTagUserComment = 0x9286;
inline constexpr std::uint16_t kTagColorSpace = 0xA001;
inline constexpr std::uint16_t kTagPixelXDimension = 0xA002;
inline constexpr std::uint16_t kTagPixelYDimension = 0xA003;
inline constexpr std::uint16_t kTagInteropIfd = 0xA005;
inline constexpr std::uint16_t kTagImageUniqueId = 0xA420;
inline constexpr std::uint16_t kTagBodySerialNumber = 0xA431;
inline constexpr std::uint16_t kTagLensSerialNumber = 0xA435;

// The interoperability directory.
inline constexpr std::uint16_t kTagInteropIndex = 0x0001;

inline constexpr std::uint16_t kTypeByte = 1;
inline constexpr std::uint16_t kTypeAscii = 2;
inline constexpr std::uint16_t kTypeShort = 3;
inline constexpr std::uint16_t kTypeLong = 4;
inline constexpr std::uint16_t kTypeRational = 5;
inline constexpr std::uint16_t kTypeUndefined = 7;
inline constexpr std::uint16_t kTypeSRational = 10;
inline constexpr std::uint16_t kTypeIfd = 13;

// Bytes per value of the TIFF types 1-12 (BYTE to DOUBLE); 0 for any other, which EXIF does
// not use and nothing here reads.
inline constexpr std::size_t TypeBytes(std::uint32_t type) {
  constexpr std::uint8_t kBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return type < sizeof kBytes ? kBytes[type] : 0;
}

// ColorSpace "uncalibrated", and the interoperability index of DCF's option file (Adobe RGB);
// its terminator is not compared.
inline constexpr std::uint16_t kColorSpaceUncalibrated = 0xFFFF;
inline constexpr char kAdobeRgbInteropIndex[4] = {'R', '0', '3', '\0'};

inline constexpr std::uint16_t kUnitInch = 2;
inline constexpr std::uint16_t kUnitCentimetre = 3;

inline constexpr std::size_t kIfdEntryBytes = 12;
// JPEG's APP1 puts this before the TIFF structure; some PNG and WebP writers copy it too.
inline constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

}  // namespace gdiplus::exif
