/*
 * Gathers fields per directory and writes them out as TIFF directories in one byte order. Every
 * Put variant ends in the one taking a Field, which checks the size and replaces duplicates, so
 * the writing code can rely on both. Bytes and SubDirectoryAt first ask Fits whether 32-bit
 * offsets suffice, then call Directory, which appends a table, its long values and, by recursion,
 * the directory below. Offsets are the buffer's current size plus the base, so nothing may be
 * inserted ahead of bytes already written. InByteOrder prepares entries from a block of the other
 * order before they are put.
 */
#include "platform/gdiplus/exif/exif_layout.h"

#include <algorithm>
#include <cstring>

#include "platform/gdiplus/exif/exif_tags.h"

namespace gdiplus::exif {

void Layout::Put16(std::uint8_t* at, std::uint16_t value) const {
  // 0x0112 becomes 01 12 in big-endian order and 12 01 in little-endian.
  at[big_ ? 0 : 1] = static_cast<std::uint8_t>(value >> 8);
  at[big_ ? 1 : 0] = static_cast<std::uint8_t>(value);
}

void Layout::Put32(std::uint8_t* at, std::uint32_t value) const {
  Put16(at + (big_ ? 0 : 2), static_cast<std::uint16_t>(value >> 16));
  Put16(at + (big_ ? 2 : 0), static_cast<std::uint16_t>(value));
}

bool Layout::Put(Ifd ifd, Field field) {
  const std::size_t each = TypeBytes(field.type);
  // Quotient and remainder are tested instead of multiplying the count, so a huge count cannot
  // wrap into a match. Three SHORTs need 6 bytes: 7 bytes also divide to 3, but the remainder of 1
  // refuses them.
  if (each == 0 || field.count == 0 || field.value.size() / each != field.count ||
      field.value.size() % each != 0) {
    return false;
  }
  std::vector<Field>& fields = ifd_[ifd];
  // A replaced field goes to the back of the list, so a long value of it is also laid out after
  // the others.
  fields.erase(std::remove_if(fields.begin(), fields.end(),
                              [&](const Field& f) { return f.tag == field.tag; }),
               fields.end());
  fields.push_back(std::move(field));
  return true;
}

bool Layout::Put(Ifd ifd, const Entry& entry) {
  return Put(ifd,
             Field{entry.tag, entry.type, entry.count, {entry.value.begin(), entry.value.end()}});
}

bool Layout::PutShort(Ifd ifd, std::uint16_t tag, std::uint16_t value) {
  Field field{tag, kTypeShort, 1, std::vector<std::uint8_t>(2)};
  Put16(field.value.data(), value);
  return Put(ifd, std::move(field));
}

bool Layout::PutLong(Ifd ifd, std::uint16_t tag, std::uint32_t value) {
  Field field{tag, kTypeLong, 1, std::vector<std::uint8_t>(4)};
  Put32(field.value.data(), value);
  return Put(ifd, std::move(field));
}

bool Layout::PutRational(Ifd ifd, std::uint16_t tag, std::uint32_t numerator,
                         std::uint32_t denominator) {
  Field field{tag, kTypeRational, 1, std::vector<std::uint8_t>(8)};
  Put32(field.value.data(), numerator);
  Put32(field.value.data() + 4, denominator);
  return Put(ifd, std::move(field));
}

bool Layout::empty() const {
  return std::all_of(ifd_.begin(), ifd_.end(), [](const auto& f) { return f.empty(); });
}

// The directory `ifd` at the end of `out`: its table, then each long value, then (from the
// table's pointer entry) the directory below it.
void Layout::Directory(std::vector<std::uint8_t>& out, Ifd ifd, std::uint64_t base) const {
  const std::vector<Field>& fields = ifd_[ifd];
  Ifd child = ifd;
  std::uint16_t pointer = 0;
  // The interoperability directory is reached only through the EXIF one, so its fields alone still
  // call for an EXIF directory, holding nothing but the pointer.
  if (ifd == kIfd0 && (!ifd_[kExifIfd].empty() || !ifd_[kInteropIfd].empty())) {
    child = kExifIfd;
    pointer = kTagExifIfd;
  } else if (ifd == kExifIfd && !ifd_[kInteropIfd].empty()) {
    child = kInteropIfd;
    pointer = kTagInteropIfd;
  }
  const std::size_t entries = fields.size() + (pointer != 0 ? 1 : 0);
  const std::size_t start = out.size();
  // Two bytes of count, 12 per entry and four for the link: 3 entries take 42. The zero fill also
  // pads short values and leaves the link 0.
  out.resize(start + 2 + entries * kIfdEntryBytes + 4, 0);
  Put16(out.data() + start, static_cast<std::uint16_t>(entries));
  std::size_t at = start + 2;
  for (const Field& field : fields) {
    Put16(out.data() + at, field.tag);
    Put16(out.data() + at + 2, field.type);
    Put32(out.data() + at + 4, field.count);
    if (field.value.size() > 4) {
      // The offset is read before the insert, when the end of the buffer is where the value will
      // start: with base 1000 and 42 bytes written, 1042. Positions in the table are kept as
      // indexes because the insert may move the buffer.
      Put32(out.data() + at + 8, static_cast<std::uint32_t>(base + out.size()));
      out.insert(out.end(), field.value.begin(), field.value.end());
      // Tables have an even length and the starting offset is even, so this one zero keeps each
      // later value and directory on a word boundary.
      if (field.value.size() % 2 != 0) out.push_back(0);
    } else {
      std::memcpy(out.data() + at + 8, field.value.data(), field.value.size());
    }
    at += kIfdEntryBytes;
  }
  if (pointer != 0) {
    Put16(out.data() + at, pointer);
    Put16(out.data() + at + 2, kTypeLong);
    Put32(out.data() + at + 4, 1);
    // Taken after all of this table's values are appended and before the recursion, so it is
    // exactly where the child's table begins.
    Put32(out.data() + at + 8, static_cast<std::uint32_t>(base + out.size()));
    Directory(out, child, base);
  }
  // TIFF wants each table in tag order; the values stay where they were put.
  struct Raw {
    std::uint8_t bytes[kIfdEntryBytes];
  };
  std::vector<Raw> table(entries);
  std::memcpy(table.data(), out.data() + start + 2, entries * kIfdEntryBytes);
  // Tags are compared as numbers, not as stored bytes: in little-endian order 0x9000 is 00 90 and
  // 0x829A is 9A 82, which a bytewise comparison would put the wrong way round.
  std::sort(table.begin(), table.end(), [&](const Raw& a, const Raw& b) {
    return (big_ ? a.bytes[0] << 8 | a.bytes[1] : a.bytes[1] << 8 | a.bytes[0]) <
           (big_ ? b.bytes[0] << 8 | b.bytes[1] : b.bytes[1] << 8 | b.bytes[0]);
  });
  std::memcpy(out.data() + start + 2, table.data(), entries * kIfdEntryBytes);
  // The next-directory link stays 0: a copy has no IFD 1.
}

bool Layout::Fits(std::uint64_t base) const {
  // An upper bound: it counts a header, a pointer entry in each directory and a pad byte for each
  // value, needed or not. One 10-byte field is counted as 41 bytes for its directory, though 28
  // are written. Passing it means the casts of offsets to 32 bits lose nothing.
  std::uint64_t total = base + 8;
  for (const auto& fields : ifd_) {
    total += 2 + (fields.size() + 1) * kIfdEntryBytes + 4;
    for (const Field& f : fields) total += f.value.size() + 1;
  }
  return total <= UINT32_MAX;
}

std::vector<std::uint8_t> Layout::Bytes() const {
  if (!Fits(0)) return {};
  std::vector<std::uint8_t> out(8);
  out[0] = out[1] = big_ ? 'M' : 'I';
  Put16(out.data() + 2, 42);
  // IFD 0 follows the 8-byte header directly, and offsets count from the byte-order mark, hence
  // the base of 0.
  Put32(out.data() + 4, 8);
  Directory(out, kIfd0, 0);
  return out;
}

std::vector<std::uint8_t> Layout::SubDirectoryAt(Ifd ifd, std::uint64_t base) const {
  // An odd base would put the tables and long values on odd offsets, as padding only keeps
  // evenness relative to the start.
  if (!Fits(base) || base % 2 != 0) return {};
  std::vector<std::uint8_t> out;
  Directory(out, ifd, base);
  return out;
}

Field InByteOrder(const Entry& entry, bool from, bool to) {
  Field field{entry.tag, entry.type, entry.count, {entry.value.begin(), entry.value.end()}};
  if (from == to) return field;
  // Rationals are two LONGs; text and bytes have no order.
  const std::size_t each =
      entry.type == kTypeRational || entry.type == kTypeSRational ? 4 : TypeBytes(entry.type);
  if (each > 1 && entry.type != kTypeUndefined) {
    // Each half of a rational is turned by itself, so numerator and denominator keep their places:
    // 1/100 stored as 01 00 00 00 64 00 00 00 becomes 00 00 00 01 00 00 00 64.
    for (std::size_t at = 0; at + each <= field.value.size(); at += each) {
      std::reverse(field.value.begin() + at, field.value.begin() + at + each);
    }
  }
  // A UserComment in Unicode is UCS-2 in the block's byte order.
  constexpr std::uint8_t kUnicode[8] = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};
  if (entry.tag == kTagUserComment && field.value.size() >= 8 &&
      std::memcmp(field.value.data(), kUnicode, 8) == 0) {
    // The 8-byte character code is plain ASCII and stays as it is; an odd last byte is left alone.
    for (std::size_t at = 8; at + 2 <= field.value.size(); at += 2) {
      std::swap(field.value[at], field.value[at + 1]);
    }
  }
  return field;
}

}  // namespace gdiplus::exif
