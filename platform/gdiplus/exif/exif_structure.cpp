/*
 * Reads an EXIF block in place, following the pointers from IFD 0 to the EXIF directory and on to
 * the interoperability directory. Entries hold views into the caller's bytes, so the block must
 * outlive the Structure and whatever is copied from it. Damage past the header does not fail
 * ReadStructure: it leaves a directory present but not sound, or an entry without a value, and
 * callers that need a whole block ask Sound. The lookups decode values on demand in the block's
 * byte order, and AfterOffsetField finds the block inside a container's item beforehand.
 */
#include "platform/gdiplus/exif/exif_structure.h"

#include <algorithm>
#include <cstring>

#include "platform/gdiplus/exif/exif_tags.h"

namespace gdiplus::exif {
namespace {

constexpr std::size_t kHeaderBytes = 8;

// These entries are kept out of the lists, but not all are followed: an interoperability or GPS
// pointer in IFD 0 is just dropped.
bool IsPointer(Ifd ifd, std::uint16_t tag) {
  return (ifd == kIfd0 && (tag == kTagExifIfd || tag == kTagGpsIfd || tag == kTagInteropIfd)) ||
         (ifd == kExifIfd && tag == kTagInteropIfd);
}

}  // namespace

// Neither this nor U32 checks bounds; the caller must know that the bytes are there.
std::uint16_t Structure::U16(const std::uint8_t* p) const {
  return static_cast<std::uint16_t>(big_ ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
}

std::uint32_t Structure::U32(const std::uint8_t* p) const {
  // The high bytes are widened before shifting, since a byte of 0x80 or more shifted by 24 would
  // overflow an int.
  return big_ ? std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | p[2] << 8 | p[3]
              : std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | p[1] << 8 | p[0];
}

bool Structure::Sound() const {
  // An absent directory does not count against the block, and neither does an entry whose value
  // lies outside it.
  return std::all_of(ifd_.begin(), ifd_.end(),
                     [](const Directory& d) { return !d.present || d.sound; });
}

const Entry* Structure::Find(Ifd ifd, std::uint16_t tag) const {
  for (const Entry& entry : ifd_[ifd].entries) {
    // An entry without a value counts as missing. One that is returned therefore holds at least
    // one complete value of its type, which lets Unsigned and Rational read without checking the
    // size.
    if (entry.tag == tag) return entry.value.empty() ? nullptr : &entry;
  }
  return nullptr;
}

std::optional<std::uint32_t> Structure::Unsigned(Ifd ifd, std::uint16_t tag) const {
  const Entry* entry = Find(ifd, tag);
  if (entry == nullptr) return std::nullopt;
  if (entry->type == kTypeShort) return U16(entry->value.data());
  if (entry->type == kTypeLong) return U32(entry->value.data());
  return std::nullopt;
}

std::optional<double> Structure::Rational(Ifd ifd, std::uint16_t tag) const {
  const Entry* entry = Find(ifd, tag);
  if (entry == nullptr || entry->type != kTypeRational) return std::nullopt;
  const std::uint32_t denominator = U32(entry->value.data() + 4);
  if (denominator == 0) return std::nullopt;
  return static_cast<double>(U32(entry->value.data())) / denominator;
}

Bytes WithoutExifHeader(Bytes block) {
  if (block.size() >= sizeof kExifHeader &&
      std::memcmp(block.data(), kExifHeader, sizeof kExifHeader) == 0) {
    return block.subspan(sizeof kExifHeader);
  }
  return block;
}

bool StartsWithByteOrderMark(Bytes block) {
  return block.size() >= 4 &&
         (std::memcmp(block.data(), "II*\0", 4) == 0 || std::memcmp(block.data(), "MM\0*", 4) == 0);
}

Bytes AfterOffsetField(Bytes item) {
  if (StartsWithByteOrderMark(item)) return item;
  if (const Bytes after = WithoutExifHeader(item);
      after.size() != item.size() && StartsWithByteOrderMark(after)) {
    return after;
  }
  constexpr std::size_t kFieldBytes = 4;
  if (item.size() < kFieldBytes) return {};
  // The field is big-endian whatever the block's own order, and counts from its own end: 00 00 00
  // 06 before an "Exif\0\0" gives 4 + 6 = 10, the TIFF header. The 64-bit sum cannot wrap for a
  // field near 4 GiB.
  const std::uint64_t offset =
      kFieldBytes + (std::uint64_t{item[0]} << 24 | item[1] << 16 | item[2] << 8 | item[3]);
  if (offset >= item.size()) return {};
  const Bytes tiff = WithoutExifHeader(item.subspan(offset));
  return StartsWithByteOrderMark(tiff) ? tiff : Bytes{};
}

std::optional<Structure> ReadStructure(Bytes block) {
  const Bytes tiff = WithoutExifHeader(block);
  if (tiff.size() < kHeaderBytes || !StartsWithByteOrderMark(tiff)) return std::nullopt;
  Structure s;
  s.big_ = tiff[0] == 'M';
  const std::uint64_t size = tiff.size();
  std::array<std::uint64_t, kIfdCount> offsets{};

  // Reads the directory at `offset` into `ifd`; the offset its pointer to `child` holds, if
  // it has one, goes to `childOffset`.
  const auto read = [&](Ifd ifd, std::uint64_t offset, std::optional<std::uint64_t>& childOffset,
                        std::uint16_t childTag) {
    Directory& d = s.ifd_[ifd];
    d.present = true;
    offsets[ifd] = offset;
    // Directories are read in the order of their numbers, so the lower ones have their offsets
    // recorded by now. An EXIF pointer leading back to IFD 0's offset stops here, present but not
    // sound.
    for (int other = 0; other < ifd; ++other) {
      if (offsets[other] == offset) return;  // a loop, or two directories in one place
    }
    if (offset < kHeaderBytes || offset + 2 > size) return;
    const std::uint64_t table = offset + 2;
    // A table cut short by the block's end still gives the entries before the cut (the
    // decoders take an orientation from them), but it is not sound.
    const std::uint32_t count = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(s.U16(tiff.data() + offset), (size - table) / kIfdEntryBytes));
    // In a 100-byte block with IFD 0 at 8, the table starts at 10 and 90 / 12 leaves room for 7
    // entries; a stated count of 9 yields those 7 and an unsound directory.
    d.sound = count == s.U16(tiff.data() + offset);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* e = tiff.data() + table + std::uint64_t{i} * kIfdEntryBytes;
      Entry entry{s.U16(e), s.U16(e + 2), s.U32(e + 4), {}, false};
      // Looked at before the type's size is, so a pointer of type IFD (13), for which TypeBytes
      // gives 0, is still followed.
      if (entry.tag == childTag && entry.count >= 1) childOffset = s.U32(e + 8);
      // Zero for an empty entry or an unknown type. In 64 bits the product cannot wrap, so the
      // bounds test below sees the true length.
      const std::uint64_t bytes = std::uint64_t{entry.count} * TypeBytes(entry.type);
      if (bytes == 0 || IsPointer(ifd, entry.tag)) continue;
      if (std::any_of(d.entries.begin(), d.entries.end(),
                      [&](const Entry& seen) { return seen.tag == entry.tag; })) {
        continue;
      }
      if (bytes <= 4) {
        // Up to four bytes stand in the entry itself, where longer values have their offset.
        entry.value = tiff.subspan(table + std::uint64_t{i} * kIfdEntryBytes + 8, bytes);
      } else if (const std::uint64_t at = s.U32(e + 8); at + bytes <= size) {
        entry.value = tiff.subspan(at, bytes);
      } else {
        // Still listed, so a later duplicate of the tag does not take its place.
        entry.outside = true;
      }
      d.entries.push_back(entry);
    }
  };

  std::optional<std::uint64_t> exifOffset;
  std::optional<std::uint64_t> interopOffset;
  std::optional<std::uint64_t> none;
  read(kIfd0, s.U32(tiff.data() + 4), exifOffset, kTagExifIfd);
  if (exifOffset) read(kExifIfd, *exifOffset, interopOffset, kTagInteropIfd);
  // Nothing is followed from here: an entry that happened to match 0xFFFF would only set `none`,
  // which is not read.
  if (interopOffset) read(kInteropIfd, *interopOffset, none, 0xFFFF);
  return s;
}

}  // namespace gdiplus::exif
