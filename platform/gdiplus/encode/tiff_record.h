// The photo's record in a TIFF copy. TIFF is itself the structure EXIF borrows, so the EXIF
// block is not embedded whole: its IFD 0 fields (description, make, model, date, artist,
// copyright, rating, the XP fields) become the copy's own tags, through libtiff, and its EXIF
// directory is laid out again (../exif/exif_layout.h) as the copy's (the interoperability
// directory is DCF's, for JPEG files, and stays out).
// Every field keeps the type, count and bytes it has in the block, whatever libtiff's own
// table says of the tag (text in the EXIF directory with its own terminators; libtiff's own
// IFD 0 text tags with one); only the byte order becomes the copy's. The XMP packet goes into
// tag 700, the IPTC datasets into tag 33723.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <optional>

#include "platform/gdiplus/encode/encoders.h"
#include "platform/gdiplus/exif/exif_structure.h"

namespace gdiplus {

class TiffRecord {
 public:
  explicit TiffRecord(const Carried& carried);

  // Before the image's pixels: writes the EXIF directory, if there is one, at the end of the
  // file.
  bool WriteExifDirectory(TIFF* tiff);
  // Into the image's directory: the IFD 0 fields, the pointer to the EXIF directory, XMP, IPTC.
  bool SetImageFields(TIFF* tiff) const;

 private:
  const Carried& carried_;
  std::optional<exif::Structure> exif_;
  std::uint64_t exifOffset_ = 0;
};

}  // namespace gdiplus
