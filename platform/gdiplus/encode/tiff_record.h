// The photo's record in a TIFF copy. TIFF is itself the structure EXIF borrows, so the EXIF
// block is not embedded whole: its IFD 0 text fields (description, make, model, date, artist,
// copyright) become the copy's own tags, and its EXIF directory is written again through
// libtiff as the copy's EXIF IFD. libtiff knows every field of EXIF 2.32; a field it does not
// know, or whose value does not have the shape it expects, is left out. The XMP packet goes
// into tag 700, the IPTC datasets into tag 33723.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>

#include "platform/gdiplus/encode/encoders.h"

namespace gdiplus {

class TiffRecord {
 public:
  explicit TiffRecord(const Carried& carried);
  ~TiffRecord();
  TiffRecord(const TiffRecord&) = delete;
  TiffRecord& operator=(const TiffRecord&) = delete;

  // Before the image's own directory is begun: writes the EXIF directory, if there is one,
  // where the file stands, and leaves `tiff` on a new, empty image directory.
  bool WriteExifDirectory(TIFF* tiff);
  // Into the image's directory: the text fields, the pointer to the EXIF directory, XMP, IPTC.
  bool SetImageFields(TIFF* tiff) const;

 private:
  struct Exif;
  const Carried& carried_;
  std::unique_ptr<Exif> exif_;
  std::uint64_t exifOffset_ = 0;
};

}  // namespace gdiplus
