#include "platform/gdiplus/encode/tiff_record.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdiplus/exif/exif_kept.h"
#include "platform/gdiplus/exif/exif_layout.h"
#include "platform/gdiplus/exif/exif_tags.h"

namespace gdiplus {
namespace {

using exif::Entry;
using exif::Structure;

constexpr char kFieldName[] = "record field";

// One IFD 0 entry into the image's directory of `tiff`, with its own type: a tag libtiff's
// table lacks (the rating, the XP fields) is given a definition of that type first. False when
// libtiff knows the tag as another type, or refuses the value.
bool SetEntry(TIFF* tiff, const Structure& block, const Entry& entry) {
  if (entry.value.empty() || entry.type == TIFF_RATIONAL || entry.type == TIFF_SRATIONAL) {
    return false;
  }
  const TIFFField* field = TIFFFindField(tiff, entry.tag, TIFF_ANY);
  if (field == nullptr) {
    const TIFFFieldInfo info{entry.tag,
                             TIFF_VARIABLE2,
                             TIFF_VARIABLE2,
                             static_cast<TIFFDataType>(entry.type),
                             FIELD_CUSTOM,
                             1,
                             1,
                             const_cast<char*>(kFieldName)};
    if (TIFFMergeFieldInfo(tiff, &info, 1) != 0) return false;
    field = TIFFFindField(tiff, entry.tag, TIFF_ANY);
    if (field == nullptr) return false;
  }
  if (TIFFFieldDataType(field) != static_cast<TIFFDataType>(entry.type)) return false;
  if (entry.type == TIFF_ASCII && !TIFFFieldPassCount(field)) {
    // libtiff's own text tags: written as the text and one terminator.
    const std::string text(
        reinterpret_cast<const char*>(entry.value.data()),
        strnlen(reinterpret_cast<const char*>(entry.value.data()), entry.value.size()));
    return TIFFSetField(tiff, entry.tag, text.c_str()) == 1;
  }
  if (!TIFFFieldPassCount(field) || TIFFFieldReadCount(field) != TIFF_VARIABLE2) return false;
  // libtiff takes values in this machine's order.
  const exif::Field value =
      exif::InByteOrder(entry, block.bigEndian(), std::endian::native == std::endian::big);
  return TIFFSetField(tiff, entry.tag, entry.count, value.value.data()) == 1;
}

}  // namespace

TiffRecord::TiffRecord(const Carried& carried) : carried_(carried) {
  if (carried.exif.empty()) return;
  exif_ = exif::ReadStructure(carried.exif);
  if (exif_ && !exif_->Sound()) exif_.reset();
}

bool TiffRecord::WriteExifDirectory(TIFF* tiff) {
  if (!exif_) return true;
  // Laid out here rather than through libtiff, whose EXIF table has some tags of the wrong type
  // (GainControl as a RATIONAL) and takes rationals as floats: each field keeps its own type,
  // count and bytes, in the copy's byte order. libtiff puts strips and directories at the end
  // of the file, so the directory goes there too.
  const bool big = TIFFIsBigEndian(tiff) != 0;
  exif::Layout layout(big);
  // The interoperability directory is DCF's, for JPEG files: a TIFF has no place for it (and
  // carries the colour it speaks of as a profile).
  for (exif::Ifd ifd : {exif::kExifIfd}) {
    for (const Entry& entry : exif_->directory(ifd).entries) {
      // The pixel size is the TIFF's own ImageWidth and ImageLength; EXIF allows the two only
      // in compressed files.
      const bool pixelSize =
          entry.tag == exif::kTagPixelXDimension || entry.tag == exif::kTagPixelYDimension;
      if (!entry.value.empty() && !pixelSize) {
        layout.Put(ifd, exif::InByteOrder(entry, exif_->bigEndian(), big));
      }
    }
  }
  if (layout.empty()) return true;
  const thandle_t client = TIFFClientdata(tiff);
  // Past the 8-byte header (libtiff writes it on opening; should it not have yet, the
  // directory still does not stand where it will go), on a word boundary.
  toff_t end = TIFFGetSeekProc(tiff)(client, 0, SEEK_END);
  constexpr toff_t kHeaderBytes = 8;
  const toff_t start = std::max(end + end % 2, kHeaderBytes);
  const std::vector<std::uint8_t> pad(static_cast<std::size_t>(start - end), 0);
  if (!pad.empty() && TIFFGetWriteProc(tiff)(client, const_cast<std::uint8_t*>(pad.data()),
                                             static_cast<tmsize_t>(pad.size())) !=
                          static_cast<tmsize_t>(pad.size())) {
    return false;
  }
  end = start;
  const std::vector<std::uint8_t> directory = layout.SubDirectoryAt(exif::kExifIfd, end);
  if (directory.empty()) return false;
  if (TIFFGetWriteProc(tiff)(client, const_cast<std::uint8_t*>(directory.data()),
                             static_cast<tmsize_t>(directory.size())) !=
      static_cast<tmsize_t>(directory.size())) {
    return false;
  }
  exifOffset_ = end;
  return true;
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
