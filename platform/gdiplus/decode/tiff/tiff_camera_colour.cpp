/*
 * Decides whether a TIFF marks its pixels as Adobe RGB the way cameras do. libtiff supplies the
 * EXIF directory's offset and the byte order; ClassicIfdReader then decodes that directory from
 * the file, and the interoperability directory it points to. Both marks must be present, and
 * anything unreadable counts as a no.
 */
#include "platform/gdiplus/decode/tiff/tiff_camera_colour.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdiplus/exif/exif_tags.h"

namespace gdiplus {
namespace {

using namespace exif;

// An EXIF directory has a few dozen entries; more is no camera's.
constexpr std::uint16_t kMaxEntries = 512;

struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  // Kept as raw bytes, since the type decides their reading: a SHORT fills the first two, a LONG
  // all four.
  std::uint8_t value[4] = {};
};

// Holds a reference to the file, which must outlive the reader.
class ClassicIfdReader {
 public:
  ClassicIfdReader(const SourceFile& file, bool bigEndian) : file_(file), bigEndian_(bigEndian) {}

  // Returns an empty list on a short read or an unacceptable count, so callers' loops find nothing
  // and need no error path.
  std::vector<Entry> Read(std::uint64_t offset) const {
    std::uint8_t head[2];
    if (file_.ReadAt(offset, head, 2) != 2) return {};
    const std::uint16_t count = U16(head);
    if (count == 0 || count > kMaxEntries) return {};
    std::vector<std::uint8_t> bytes(std::size_t{count} * kIfdEntryBytes);
    if (file_.ReadAt(offset + 2, bytes.data(), bytes.size()) != bytes.size()) return {};
    std::vector<Entry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* p = bytes.data() + i * kIfdEntryBytes;
      entries[i].tag = U16(p);
      entries[i].type = U16(p + 2);
      entries[i].count = U32(p + 4);
      std::memcpy(entries[i].value, p + 8, 4);
    }
    return entries;
  }

  // The bytes 01 02 give 258 in big-endian order and 513 in little-endian.
  std::uint16_t U16(const std::uint8_t* p) const {
    return static_cast<std::uint16_t>(bigEndian_ ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
  }
  std::uint32_t U32(const std::uint8_t* p) const {
    return bigEndian_ ? std::uint32_t{U16(p)} << 16 | U16(p + 2)
                      : std::uint32_t{U16(p + 2)} << 16 | U16(p);
  }

 private:
  const SourceFile& file_;
  bool bigEndian_;
};

}  // namespace

bool TiffTagsAdobeRgbByConvention(TIFF* tif, const SourceFile& file) {
  // BigTIFF's directories have another layout; cameras write classic TIFF.
  if (TIFFIsBigTIFF(tif)) return false;
  // libtiff stores a 64-bit offset through this pointer, so a narrower variable would be overrun.
  toff_t exifIfd = 0;
  if (!TIFFGetField(tif, TIFFTAG_EXIFIFD, &exifIfd) || exifIfd == 0) return false;
  const ClassicIfdReader reader(file, TIFFIsBigEndian(tif) != 0);
  std::uint16_t colorSpace = 0;
  std::uint32_t interopIfd = 0;
  for (const Entry& entry : reader.Read(exifIfd)) {
    if (entry.tag == kTagColorSpace && entry.type == kTypeShort)
      colorSpace = reader.U16(entry.value);
    if (entry.tag == kTagInteropIfd && (entry.type == kTypeLong || entry.type == kTypeIfd)) {
      interopIfd = reader.U32(entry.value);
    }
  }
  // An interoperability offset that leads back to the EXIF directory is refused too.
  if (colorSpace != kColorSpaceUncalibrated || interopIfd == 0 || interopIfd == exifIfd) {
    return false;
  }
  for (const Entry& entry : reader.Read(interopIfd)) {
    // "R03" and its terminator fit the entry's own value field.
    if (entry.tag == kTagInteropIndex && entry.type == kTypeAscii && entry.count <= 4 &&
        std::memcmp(entry.value, kAdobeRgbInteropIndex, 3) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace gdiplus
