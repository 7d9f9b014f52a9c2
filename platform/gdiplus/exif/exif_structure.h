// EXIF's TIFF structure, walked once with every bound and loop checked: the three directories
// a copy and the decoders read, each found along its one path (IFD 0, the EXIF directory IFD 0
// points at, the interoperability directory that one points at) and read on its own. What
// else a block holds (IFD 1 and its thumbnail, the GPS directory, maker notes, any other
// sub-directory) is never walked, so damage there costs nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gdiplus::exif {

using Bytes = std::span<const std::uint8_t>;

enum Ifd : int { kIfd0 = 0, kExifIfd = 1, kInteropIfd = 2 };
inline constexpr int kIfdCount = 3;

struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  // The values as stored, in the block's byte order; empty when the entry says they lie
  // outside the block (`outside`).
  Bytes value;
  bool outside = false;
};

struct Directory {
  bool present = false;  // pointed at (IFD 0 always is)
  // Its table lies whole inside the block and no other directory shares its place.
  bool sound = false;
  // In the block's order, each tag once (the first, as readers take it). Entries of a type
  // outside TIFF's 1-12 are not listed, nor the pointers to sub-directories: those are the
  // structure's, and an offset into the old block means nothing in a new one.
  std::vector<Entry> entries;
};

class Structure {
 public:
  bool bigEndian() const { return big_; }
  const Directory& directory(Ifd ifd) const { return ifd_[ifd]; }
  // Every directory pointed at lies inside the block, each on its own.
  bool Sound() const;
  const Entry* Find(Ifd ifd, std::uint16_t tag) const;
  // The value of a SHORT or LONG entry's first component.
  std::optional<std::uint32_t> Unsigned(Ifd ifd, std::uint16_t tag) const;
  // The first component of a RATIONAL entry, when its denominator is not 0.
  std::optional<double> Rational(Ifd ifd, std::uint16_t tag) const;

  std::uint16_t U16(const std::uint8_t* p) const;
  std::uint32_t U32(const std::uint8_t* p) const;

 private:
  friend std::optional<Structure> ReadStructure(Bytes block);
  bool big_ = false;
  std::array<Directory, kIfdCount> ifd_;
};

// Nothing when `block` does not start with a TIFF header ("II*\0" or "MM\0*"; an "Exif\0\0"
// before it is passed over). The directories' soundness is the caller's to ask.
std::optional<Structure> ReadStructure(Bytes block);

// The block without the "Exif\0\0" some writers put before the TIFF header.
Bytes WithoutExifHeader(Bytes block);

// Whether `block` starts with a TIFF byte-order mark.
bool StartsWithByteOrderMark(Bytes block);

// The TIFF structure of an ISO-BMFF `Exif` item or box (HEIF, AVIF, JPEG XL): after its
// 4-byte field giving the offset of the TIFF header, at that offset (or past an "Exif\0\0"
// there); or straight away, for a library that has read the field itself, past any
// "Exif\0\0" it left. Empty when no byte-order mark is found where it should be.
Bytes AfterOffsetField(Bytes item);

}  // namespace gdiplus::exif
