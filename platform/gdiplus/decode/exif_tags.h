// The EXIF tags and field types the layer reads, by their numbers in the EXIF standard.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gdiplus::exif {

inline constexpr std::uint16_t kTagOrientation = 0x0112;
inline constexpr std::uint16_t kTagXResolution = 0x011A;
inline constexpr std::uint16_t kTagYResolution = 0x011B;
inline constexpr std::uint16_t kTagResolutionUnit = 0x0128;
inline constexpr std::uint16_t kTagExifIfd = 0x8769;
inline constexpr std::uint16_t kTagColorSpace = 0xA001;
inline constexpr std::uint16_t kTagInteropIfd = 0xA005;
inline constexpr std::uint16_t kTagInteropIndex = 0x0001;

inline constexpr std::uint16_t kTypeAscii = 2;
inline constexpr std::uint16_t kTypeShort = 3;
inline constexpr std::uint16_t kTypeLong = 4;
inline constexpr std::uint16_t kTypeRational = 5;
inline constexpr std::uint16_t kTypeIfd = 13;

// ColorSpace "uncalibrated", and the interoperability index of DCF's option file (Adobe RGB);
// its terminator is not compared.
inline constexpr std::uint16_t kColorSpaceUncalibrated = 0xFFFF;
inline constexpr char kAdobeRgbInteropIndex[4] = {'R', '0', '3', '\0'};

inline constexpr std::size_t kIfdEntryBytes = 12;

}  // namespace gdiplus::exif
