// What a copy never keeps, by what it means, whatever container or name it comes under: the
// one table every reader of the record filters by (exif_for_copy.cpp through ../exif/
// exif_kept.h, which a test checks against the EXIF rows here; xmp_for_copy.cpp;
// iptc_for_copy.cpp), and that the READMEs describe.
//   - where the photo was taken: a position, altitude or direction in any namespace (GPS...,
//     Darwin Core's location terms, a drone's flight record, the coordinates inside IPTC's
//     LocationCreated and LocationShown), while the place names typed beside them stay;
//   - the serial numbers and unique ids of the camera body and lens, in every namespace;
//   - the maker's private notes, in EXIF or carried in XMP;
//   - the embedded thumbnails and previews (they show the old picture, uncropped, unturned).
// Free text (a caption, a UserComment) is kept as written: it is not read for what it says.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace gdiplus::metadata {

enum class Meaning { kPlace, kIdentity, kMakerNote, kThumbnail };

// An XMP property is never kept when one of these matches it: its name (the last step of its
// path, without prefix or index, compared without case) starts with or contains `text`, or
// is `text`; or, with no text, it lies in namespace `uri` at all. `uri` null: any namespace.
struct XmpRule {
  enum class Match { kStarts, kContains, kIs, kNamespace };
  Meaning meaning;
  Match match;
  const char* uri;
  const char* text;
};

// An EXIF field no copy keeps (ExifIfd: 0 IFD 0, 1 the EXIF directory); whole directories
// (GPS, IFD 1 with the thumbnail) are never read at all.
struct ExifRule {
  Meaning meaning;
  int ifd;
  std::uint16_t tag;
};

// IPTC-IIM datasets `first`..`last` of `record`.
struct IptcRule {
  Meaning meaning;
  std::uint8_t record;
  std::uint8_t first;
  std::uint8_t last;
};

std::span<const XmpRule> XmpNeverKept();
std::span<const ExifRule> ExifNeverKept();
std::span<const IptcRule> IptcNeverKept();

// `name` is a step's name without prefix or index, `uri` its namespace.
bool XmpPropertyNeverKept(std::string_view uri, std::string_view name);
bool IptcDatasetNeverKept(std::uint8_t record, std::uint8_t dataset);

}  // namespace gdiplus::metadata
