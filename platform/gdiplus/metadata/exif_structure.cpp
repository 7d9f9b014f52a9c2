#include "platform/gdiplus/metadata/exif_structure.h"

#include <algorithm>
#include <vector>

namespace gdiplus::metadata {
namespace {

constexpr std::uint16_t kExifPointer = 0x8769;
constexpr std::uint16_t kGpsPointer = 0x8825;
constexpr std::uint16_t kInteroperabilityPointer = 0xA005;
constexpr std::size_t kEntryBytes = 12;
// IFD 0 -> EXIF -> interoperability is the deepest a block goes.
constexpr int kMaxDepth = 3;

class Walker {
 public:
  explicit Walker(Bytes tiff) : tiff_(tiff), big_(tiff[0] == 'M') {}

  std::uint32_t U16(std::size_t at) const {
    return big_ ? tiff_[at] << 8 | tiff_[at + 1] : tiff_[at + 1] << 8 | tiff_[at];
  }
  std::uint32_t U32(std::size_t at) const {
    return big_ ? U16(at) << 16 | U16(at + 2) : U16(at + 2) << 16 | U16(at);
  }

  // The directory at `offset` and those its entries point at; `next` gets its link to the
  // following directory (0 when it has none or it is cut off before it).
  bool Directory(std::uint64_t offset, int depth, std::uint32_t* next) {
    if (depth > kMaxDepth || offset < 8 || offset + 2 > tiff_.size()) return false;
    if (std::find(seen_.begin(), seen_.end(), offset) != seen_.end()) return false;
    seen_.push_back(offset);
    const std::uint32_t count = U16(offset);
    const std::uint64_t table = offset + 2;
    if (table + std::uint64_t{count} * kEntryBytes > tiff_.size()) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t entry = table + i * kEntryBytes;
      const std::uint32_t tag = U16(entry);
      const std::uint64_t bytes = std::uint64_t{U32(entry + 4)} * TypeBytes(U16(entry + 2));
      const std::uint32_t value = U32(entry + 8);
      if (bytes > 4 && value + bytes > tiff_.size()) return false;
      if (tag == kExifPointer || tag == kGpsPointer || tag == kInteroperabilityPointer) {
        if (!Directory(value, depth + 1, nullptr)) return false;
      }
    }
    if (next != nullptr) {
      const std::uint64_t link = table + std::uint64_t{count} * kEntryBytes;
      *next = link + 4 <= tiff_.size() ? U32(link) : 0;
    }
    return true;
  }

 private:
  // Bytes per value of the TIFF types 1-12; 0 (nothing to check) for any other.
  static std::uint64_t TypeBytes(std::uint32_t type) {
    static constexpr std::uint8_t kBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < sizeof kBytes ? kBytes[type] : 0;
  }

  Bytes tiff_;
  bool big_;
  std::vector<std::uint64_t> seen_;
};

}  // namespace

bool ExifStructureIsSound(Bytes tiff) {
  if (tiff.size() < 8) return false;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I' && tiff[2] == 42 && tiff[3] == 0;
  const bool big = tiff[0] == 'M' && tiff[1] == 'M' && tiff[2] == 0 && tiff[3] == 42;
  if (!little && !big) return false;
  Walker walker(tiff);
  std::uint32_t ifd1 = 0;
  if (!walker.Directory(walker.U32(4), 1, &ifd1)) return false;
  return ifd1 == 0 || walker.Directory(ifd1, 1, nullptr);
}

}  // namespace gdiplus::metadata
