// A TIFF structure laid out from fields, as a new EXIF block: IFD 0, then its values, then the
// EXIF directory IFD 0 points at (present when it or the interoperability directory has
// fields), its values, the interoperability directory and its values; each table sorted by
// tag, each value longer than four bytes after its table in the order its field was put,
// padded to an even length with a zero. This is the layout libexif's writer gives, so a block
// laid here is byte for byte the one libexif would save of the same fields.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gdiplus/exif/exif_structure.h"

namespace gdiplus::exif {

struct Field {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::vector<std::uint8_t> value;  // count values of the type, in the block's byte order
};

class Layout {
 public:
  explicit Layout(bool bigEndian) : big_(bigEndian) {}
  bool bigEndian() const { return big_; }

  // Adds `field` to `ifd` after those already there, replacing one of the same tag. False
  // (and nothing added) when its value is not count values of a TIFF type 1-12.
  bool Put(Ifd ifd, Field field);
  bool Put(Ifd ifd, const Entry& entry);
  bool PutShort(Ifd ifd, std::uint16_t tag, std::uint16_t value);
  bool PutLong(Ifd ifd, std::uint16_t tag, std::uint32_t value);
  bool PutRational(Ifd ifd, std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator);

  const std::vector<Field>& fields(Ifd ifd) const { return ifd_[ifd]; }
  bool empty() const;

  // The block, from its byte-order mark; empty when it would exceed 4 GiB.
  std::vector<std::uint8_t> Bytes() const;
  // Directory `ifd` and those below it alone, laid out to stand at the even offset `base` of
  // a file (a TIFF copy's EXIF directory); empty when that would reach past 4 GiB.
  std::vector<std::uint8_t> SubDirectoryAt(Ifd ifd, std::uint64_t base) const;

 private:
  void Put16(std::uint8_t* at, std::uint16_t value) const;
  void Put32(std::uint8_t* at, std::uint32_t value) const;
  bool Fits(std::uint64_t base) const;
  void Directory(std::vector<std::uint8_t>& out, Ifd ifd, std::uint64_t base) const;

  bool big_;
  std::array<std::vector<Field>, kIfdCount> ifd_;
};

// `entry` (read from a block in the order `from`, true for big-endian) as a field of a block
// in the order `to`: each value's bytes turned where the orders differ, a Unicode UserComment's
// text too.
Field InByteOrder(const Entry& entry, bool from, bool to);

}  // namespace gdiplus::exif
