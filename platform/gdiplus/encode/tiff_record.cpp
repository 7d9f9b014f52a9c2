#include "platform/gdiplus/encode/tiff_record.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdiplus/exif/exif_kept.h"
#include "platform/gdiplus/exif/exif_tags.h"

namespace gdiplus {
namespace {

using exif::Entry;
using exif::Structure;

constexpr char kFieldName[] = "record field";

// The entry's values as libtiff takes them: in this machine's byte order, rationals as floats.
std::vector<std::uint8_t> InHostOrder(const Structure& block, const Entry& entry) {
  const std::size_t each = exif::TypeBytes(entry.type);
  std::vector<std::uint8_t> out(entry.value.begin(), entry.value.end());
  if (entry.type == TIFF_RATIONAL || entry.type == TIFF_SRATIONAL) {
    out.assign(std::size_t{entry.count} * sizeof(float), 0);
    for (std::uint32_t i = 0; i < entry.count; ++i) {
      const std::uint8_t* p = entry.value.data() + i * 8;
      const std::uint32_t n = block.U32(p);
      const std::uint32_t d = block.U32(p + 4);
      const float value =
          d == 0 ? 0.0f
                 : static_cast<float>(entry.type == TIFF_SRATIONAL
                                          ? static_cast<double>(static_cast<std::int32_t>(n)) /
                                                static_cast<std::int32_t>(d)
                                          : static_cast<double>(n) / d);
      std::memcpy(out.data() + i * sizeof(float), &value, sizeof(float));
    }
    return out;
  }
  const bool swap = block.bigEndian() != (std::endian::native == std::endian::big);
  if (swap && each > 1 && entry.type != TIFF_ASCII && entry.type != TIFF_UNDEFINED) {
    for (std::size_t at = 0; at + each <= out.size(); at += each) {
      std::reverse(out.begin() + at, out.begin() + at + each);
    }
  }
  // A UserComment in Unicode is UCS-2 in the block's byte order, which is to be the copy's.
  constexpr char kUnicode[8] = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};
  if (swap && entry.tag == exif::kTagUserComment && out.size() >= 8 &&
      std::memcmp(out.data(), kUnicode, 8) == 0) {
    for (std::size_t at = 8; at + 2 <= out.size(); at += 2) std::swap(out[at], out[at + 1]);
  }
  return out;
}

// One entry into the current directory of `tiff`, with its own type: a tag libtiff's table for
// the directory lacks is given a definition of that type first. False when libtiff knows the
// tag as another type, or refuses the value.
bool SetEntry(TIFF* tiff, const Structure& block, const Entry& entry) {
  if (entry.value.empty()) return false;
  // A single rational goes in as a double, which libtiff writes back exactly for the fractions
  // cameras use; the rest go in with their count.
  const bool single =
      entry.count == 1 && (entry.type == TIFF_RATIONAL || entry.type == TIFF_SRATIONAL);
  const TIFFField* field = TIFFFindField(tiff, entry.tag, TIFF_ANY);
  if (field == nullptr) {
    const TIFFFieldInfo info{entry.tag,
                             static_cast<short>(single ? 1 : TIFF_VARIABLE2),
                             static_cast<short>(single ? 1 : TIFF_VARIABLE2),
                             static_cast<TIFFDataType>(entry.type),
                             FIELD_CUSTOM,
                             1,
                             static_cast<unsigned char>(single ? 0 : 1),
                             const_cast<char*>(kFieldName)};
    if (TIFFMergeFieldInfo(tiff, &info, 1) != 0) return false;
    field = TIFFFindField(tiff, entry.tag, TIFF_ANY);
    if (field == nullptr) return false;
  }
  if (TIFFFieldDataType(field) != static_cast<TIFFDataType>(entry.type)) return false;
  if (entry.type == TIFF_ASCII && !TIFFFieldPassCount(field)) {
    // libtiff's own text tags (IFD 0's): written as the text and one terminator.
    const std::string text(
        reinterpret_cast<const char*>(entry.value.data()),
        strnlen(reinterpret_cast<const char*>(entry.value.data()), entry.value.size()));
    return TIFFSetField(tiff, entry.tag, text.c_str()) == 1;
  }
  if (single) {
    if (TIFFFieldPassCount(field) || TIFFFieldWriteCount(field) != 1) return false;
    const std::uint32_t n = block.U32(entry.value.data());
    const std::uint32_t d = block.U32(entry.value.data() + 4);
    const double exact =
        d == 0 ? 0.0
        : entry.type == TIFF_SRATIONAL
            ? static_cast<double>(static_cast<std::int32_t>(n)) / static_cast<std::int32_t>(d)
            : static_cast<double>(n) / d;
    return TIFFSetField(tiff, entry.tag, exact) == 1;
  }
  if (!TIFFFieldPassCount(field) || TIFFFieldReadCount(field) != TIFF_VARIABLE2) return false;
  const std::vector<std::uint8_t> value = InHostOrder(block, entry);
  return TIFFSetField(tiff, entry.tag, entry.count, value.data()) == 1;
}

}  // namespace

TiffRecord::TiffRecord(const Carried& carried) : carried_(carried) {
  if (carried.exif.empty()) return;
  exif_ = exif::ReadStructure(carried.exif);
  if (exif_ && !exif_->Sound()) exif_.reset();
}

bool TiffRecord::WriteExifDirectory(TIFF* tiff) {
  if (!exif_ || exif_->directory(exif::kExifIfd).entries.empty()) return true;
  // libtiff's EXIF table has some tags of the wrong type (GainControl as a RATIONAL), and a
  // table's definition wins over one merged in; the GPS table shares no tag with the EXIF
  // directory, so on it every field gets a definition of its own type.
  if (TIFFCreateGPSDirectory(tiff) != 0) return false;
  bool any = false;
  for (const Entry& entry : exif_->directory(exif::kExifIfd).entries) {
    if (SetEntry(tiff, *exif_, entry)) any = true;
  }
  const bool written = !any || TIFFWriteCustomDirectory(tiff, &exifOffset_) == 1;
  if (!any) exifOffset_ = 0;
  // Writing a custom directory keeps its fields; they are freed before the image's own
  // directory takes their place.
  TIFFFreeDirectory(tiff);
  return TIFFCreateDirectory(tiff) == 0 && written;
}

bool TiffRecord::SetImageFields(TIFF* tiff) const {
  if (exif_) {
    for (const Entry& entry : exif_->directory(exif::kIfd0).entries) {
      if (exif::Kept(exif::kIfd0, entry.tag)) SetEntry(tiff, *exif_, entry);
    }
  }
  if (exifOffset_ != 0 && TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifOffset_) != 1) return false;
  if (!carried_.xmp.empty() &&
      TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(carried_.xmp.size()),
                   carried_.xmp.data()) != 1) {
    return false;
  }
  if (!carried_.iptc.empty() &&
      TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, static_cast<std::uint32_t>(carried_.iptc.size()),
                   carried_.iptc.data()) != 1) {
    return false;
  }
  return true;
}

}  // namespace gdiplus
