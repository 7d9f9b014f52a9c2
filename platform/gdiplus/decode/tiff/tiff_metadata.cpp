#include "platform/gdiplus/decode/tiff/tiff_metadata.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdiplus/decode/photoshop_resources.h"
#include "platform/gdiplus/exif/exif_kept.h"
#include "platform/gdiplus/exif/exif_layout.h"
#include "platform/gdiplus/exif/exif_tags.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

constexpr std::size_t kEntryBytes = exif::kIfdEntryBytes;

class Reader {
 public:
  Reader(const SourceFile& file, bool bigEndian) : file_(file), big_(bigEndian) {}

  // The fields of the directory at `offset` of the file into `ifd` of `layout` (of IFD 0, the
  // image's own directory, only those EXIF puts there that a copy keeps), each
  // value read from wherever it lies, in tag order; `interop` gets the offset of the
  // interoperability directory it points at. False when any of it reaches outside the file or
  // past the metadata limit.
  bool Directory(std::uint64_t offset, exif::Ifd ifd, exif::Layout& layout,
                 std::uint64_t* interop = nullptr) {
    std::uint8_t countBytes[2];
    if (file_.ReadAt(offset, countBytes, 2) != 2) return false;
    const std::uint16_t count = U16(countBytes);
    std::vector<std::uint8_t> table(std::size_t{count} * kEntryBytes);
    if (file_.ReadAt(offset + 2, table.data(), table.size()) != table.size()) return false;
    std::vector<exif::Field> fields;
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint8_t* e = table.data() + std::size_t{i} * kEntryBytes;
      exif::Field field{U16(e), U16(e + 2), U32(e + 4), {}};
      // A sub-directory's pointer is an offset into the old file: it is not gathered.
      if (field.tag == exif::kTagInteropIfd) {
        if (interop != nullptr && field.count >= 1) *interop = U32(e + 8);
        continue;
      }
      const std::uint64_t bytes = std::uint64_t{field.count} * exif::TypeBytes(field.type);
      if (bytes == 0 || (ifd == exif::kIfd0 && !exif::Kept(ifd, field.tag))) continue;
      total_ += bytes;
      if (total_ > limits::kMaxMetadataBlockBytes) return false;
      field.value.resize(bytes);
      if (bytes <= 4) {
        std::memcpy(field.value.data(), e + 8, bytes);
      } else if (file_.ReadAt(U32(e + 8), field.value.data(), bytes) != bytes) {
        return false;
      }
      fields.push_back(std::move(field));
    }
    std::stable_sort(fields.begin(), fields.end(),
                     [](const exif::Field& a, const exif::Field& b) { return a.tag < b.tag; });
    for (exif::Field& field : fields) layout.Put(ifd, std::move(field));
    return true;
  }

  // The bytes of the value of `tag` in the directory at `offset`, as the file stores them
  // (whatever the type its writer gave it); empty when there is none or it is over the limit.
  std::vector<std::uint8_t> Value(std::uint64_t offset, std::uint16_t tag) const {
    std::uint8_t countBytes[2];
    if (file_.ReadAt(offset, countBytes, 2) != 2) return {};
    const std::uint16_t count = U16(countBytes);
    std::uint8_t e[kEntryBytes];
    for (std::uint16_t i = 0; i < count; ++i) {
      if (file_.ReadAt(offset + 2 + std::uint64_t{i} * kEntryBytes, e, kEntryBytes) !=
          kEntryBytes) {
        return {};
      }
      if (U16(e) != tag) continue;
      const std::uint64_t bytes = std::uint64_t{U32(e + 4)} * exif::TypeBytes(U16(e + 2));
      if (bytes == 0 || bytes > limits::kMaxMetadataBlockBytes) return {};
      std::vector<std::uint8_t> value(bytes);
      if (bytes <= 4) {
        std::memcpy(value.data(), e + 8, bytes);
      } else if (file_.ReadAt(U32(e + 8), value.data(), bytes) != bytes) {
        return {};
      }
      return value;
    }
    return {};
  }

 private:
  std::uint16_t U16(const std::uint8_t* p) const {
    return static_cast<std::uint16_t>(big_ ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
  }
  std::uint32_t U32(const std::uint8_t* p) const {
    return big_ ? std::uint32_t{U16(p)} << 16 | U16(p + 2)
                : std::uint32_t{U16(p + 2)} << 16 | U16(p);
  }

  const SourceFile& file_;
  bool big_;
  std::uint64_t total_ = 0;
};

// IFD 0's record fields (as the file stores them, so text keeps its own terminators), the
// EXIF directory and the interoperability directory, as one block. A damaged sub-directory
// costs only itself: what came before it stays.
std::vector<std::uint8_t> ReadExif(TIFF* tif, const SourceFile& file) {
  if (TIFFIsBigTIFF(tif)) return {};
  const bool big = TIFFIsBigEndian(tif) != 0;
  Reader reader(file, big);
  exif::Layout layout(big);
  if (!reader.Directory(TIFFCurrentDirOffset(tif), exif::kIfd0, layout)) layout = exif::Layout(big);
  std::uint64_t exifOffset = 0;
  if (TIFFGetField(tif, TIFFTAG_EXIFIFD, &exifOffset) == 1 && exifOffset != 0) {
    exif::Layout withExif = layout;
    std::uint64_t interopOffset = 0;
    if (reader.Directory(exifOffset, exif::kExifIfd, withExif, &interopOffset)) {
      layout = withExif;
      if (interopOffset != 0 && interopOffset != exifOffset &&
          reader.Directory(interopOffset, exif::kInteropIfd, withExif)) {
        layout = withExif;
      }
    }
  }
  if (layout.empty()) return {};
  std::vector<std::uint8_t> block = layout.Bytes();
  if (block.size() > limits::kMaxMetadataBlockBytes) return {};
  return block;
}

std::vector<std::uint8_t> Field(TIFF* tif, std::uint32_t tag) {
  std::uint32_t bytes = 0;
  const void* data = nullptr;
  if (TIFFGetField(tif, tag, &bytes, &data) != 1 || data == nullptr || bytes == 0 ||
      bytes > limits::kMaxMetadataBlockBytes) {
    return {};
  }
  const auto* begin = static_cast<const std::uint8_t*>(data);
  return {begin, begin + bytes};
}

}  // namespace

SourceMetadata ReadTiffMetadata(TIFF* tif, const SourceFile& file) {
  SourceMetadata metadata;
  metadata.exif = ReadExif(tif, file);
  metadata.xmp = Field(tif, TIFFTAG_XMLPACKET);
  // Photoshop keeps the datasets in both places; ImageMagick writes tag 33723 cut short and
  // the whole of them only among its resources, so those come first.
  metadata.iptc = IptcFromPhotoshopResources(Field(tif, TIFFTAG_PHOTOSHOP));
  // Tag 33723 is read from the file as it stands: libtiff takes it for UNDEFINED and refuses
  // the LONGs ExifTool writes, which hold the same bytes.
  if (metadata.iptc.empty() && !TIFFIsBigTIFF(tif)) {
    metadata.iptc = Reader(file, TIFFIsBigEndian(tif) != 0)
                        .Value(TIFFCurrentDirOffset(tif), TIFFTAG_RICHTIFFIPTC);
  }
  return metadata;
}

}  // namespace gdiplus
