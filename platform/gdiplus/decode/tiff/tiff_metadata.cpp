#include "platform/gdiplus/decode/tiff/tiff_metadata.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdiplus/decode/exif_tags.h"
#include "platform/gdiplus/decode/photoshop_resources.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

using exif::kTypeAscii;
using exif::kTypeLong;
constexpr std::size_t kEntryBytes = exif::kIfdEntryBytes;
constexpr std::uint16_t kTextTags[] = {TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE,   TIFFTAG_MODEL,
                                       TIFFTAG_DATETIME,         TIFFTAG_ARTIST, TIFFTAG_COPYRIGHT};

// Bytes per value of each TIFF type 1-12; 0 for types EXIF does not use.
std::size_t TypeBytes(std::uint16_t type) {
  static constexpr std::uint8_t kBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return type < sizeof kBytes ? kBytes[type] : 0;
}

struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::vector<std::uint8_t> value;  // in the file's byte order
};

class Order {
 public:
  explicit Order(bool bigEndian) : big_(bigEndian) {}
  std::uint16_t U16(const std::uint8_t* p) const {
    return static_cast<std::uint16_t>(big_ ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
  }
  std::uint32_t U32(const std::uint8_t* p) const {
    return big_ ? std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]
                : std::uint32_t{p[3]} << 24 | p[2] << 16 | p[1] << 8 | p[0];
  }
  void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) const {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    Append(out, b, 2);
  }
  void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) const {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16),
                               static_cast<std::uint8_t>(v >> 24)};
    Append(out, b, 4);
  }
  bool big() const { return big_; }

 private:
  void Append(std::vector<std::uint8_t>& out, const std::uint8_t* b, int n) const {
    for (int i = 0; i < n; ++i) out.push_back(b[big_ ? n - 1 - i : i]);
  }
  bool big_;
};

// The EXIF directory at `offset` of the file, each entry's value read from wherever it lies.
// Empty when any of it reaches outside the file or past the metadata limit.
std::vector<Entry> ReadExifDirectory(const SourceFile& file, std::uint64_t offset,
                                     const Order& order) {
  std::uint8_t countBytes[2];
  if (file.ReadAt(offset, countBytes, 2) != 2) return {};
  const std::uint16_t count = order.U16(countBytes);
  std::vector<std::uint8_t> table(std::size_t{count} * kEntryBytes);
  if (file.ReadAt(offset + 2, table.data(), table.size()) != table.size()) return {};
  std::vector<Entry> entries;
  std::uint64_t total = table.size();
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* e = table.data() + std::size_t{i} * kEntryBytes;
    Entry entry{order.U16(e), order.U16(e + 2), order.U32(e + 4), {}};
    const std::uint64_t bytes = std::uint64_t{entry.count} * TypeBytes(entry.type);
    // A sub-directory's pointer is an offset into the old file: it is not gathered.
    if (bytes == 0 || entry.tag == exif::kTagInteropIfd) continue;
    total += bytes;
    if (total > limits::kMaxMetadataBlockBytes) return {};
    entry.value.resize(bytes);
    if (bytes <= 4) {
      std::memcpy(entry.value.data(), e + 8, bytes);
    } else if (file.ReadAt(order.U32(e + 8), entry.value.data(), bytes) != bytes) {
      return {};
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// IFD 0 (the text fields and the pointer to the EXIF directory), then the EXIF directory,
// each value after its directory; entries in tag order, as TIFF wants them.
std::vector<std::uint8_t> Layout(std::vector<Entry> ifd0, std::vector<Entry> exif,
                                 const Order& order) {
  const auto byTag = [](const Entry& a, const Entry& b) { return a.tag < b.tag; };
  std::sort(exif.begin(), exif.end(), byTag);
  std::vector<std::uint8_t> out;
  const std::uint8_t mark = order.big() ? 'M' : 'I';
  out = {mark, mark};
  order.Put16(out, 42);
  order.Put32(out, 8);
  // Writes one directory at the end of `out`, its long values after it.
  const auto directory = [&](const std::vector<Entry>& entries) {
    const std::size_t start = out.size();
    std::size_t values = start + 2 + entries.size() * kEntryBytes + 4;
    order.Put16(out, static_cast<std::uint16_t>(entries.size()));
    std::vector<std::uint8_t> tail;
    for (const Entry& entry : entries) {
      order.Put16(out, entry.tag);
      order.Put16(out, entry.type);
      order.Put32(out, entry.count);
      if (entry.value.size() <= 4) {
        std::uint8_t inline_[4] = {};
        std::copy(entry.value.begin(), entry.value.end(), inline_);
        out.insert(out.end(), inline_, inline_ + 4);
      } else {
        order.Put32(out, static_cast<std::uint32_t>(values + tail.size()));
        tail.insert(tail.end(), entry.value.begin(), entry.value.end());
        if (tail.size() % 2 != 0) tail.push_back(0);
      }
    }
    order.Put32(out, 0);  // no next directory
    out.insert(out.end(), tail.begin(), tail.end());
  };
  if (!exif.empty()) {
    // The pointer's value is where the EXIF directory will start: after IFD 0 and its values.
    std::size_t ifd0Bytes = 2 + (ifd0.size() + 1) * kEntryBytes + 4;
    for (const Entry& entry : ifd0) {
      if (entry.value.size() > 4) ifd0Bytes += entry.value.size() + entry.value.size() % 2;
    }
    Entry pointer{TIFFTAG_EXIFIFD, kTypeLong, 1, {}};
    std::vector<std::uint8_t> value;
    order.Put32(value, static_cast<std::uint32_t>(8 + ifd0Bytes));
    pointer.value = value;
    ifd0.push_back(std::move(pointer));
  }
  std::sort(ifd0.begin(), ifd0.end(), byTag);
  directory(ifd0);
  if (!exif.empty()) directory(exif);
  return out;
}

std::vector<std::uint8_t> ReadExif(TIFF* tif, const SourceFile& file) {
  if (TIFFIsBigTIFF(tif)) return {};
  const Order order(TIFFIsBigEndian(tif) != 0);
  std::vector<Entry> ifd0;
  for (std::uint16_t tag : kTextTags) {
    const char* text = nullptr;
    if (TIFFGetField(tif, tag, &text) != 1 || text == nullptr) continue;
    const std::size_t length = strnlen(text, limits::kMaxMetadataBlockBytes);
    if (length == 0 || length >= limits::kMaxMetadataBlockBytes) continue;
    ifd0.push_back({tag, kTypeAscii, static_cast<std::uint32_t>(length + 1),
                    std::vector<std::uint8_t>(text, text + length + 1)});
  }
  std::uint64_t exifOffset = 0;
  std::vector<Entry> exif;
  if (TIFFGetField(tif, TIFFTAG_EXIFIFD, &exifOffset) == 1 && exifOffset != 0) {
    exif = ReadExifDirectory(file, exifOffset, order);
  }
  if (ifd0.empty() && exif.empty()) return {};
  std::vector<std::uint8_t> block = Layout(std::move(ifd0), std::move(exif), order);
  if (block.size() > limits::kMaxMetadataBlockBytes) return {};
  return block;
}

std::vector<std::uint8_t> Field(TIFF* tif, std::uint32_t tag) {
  std::uint32_t bytes = 0;
  const void* data = nullptr;
  if (TIFFGetField(tif, tag, &bytes, &data) != 1 || data == nullptr || bytes == 0) return {};
  // libtiff counts tag 33723 in its own unit when a writer stored it as LONG.
  const TIFFField* field = TIFFFieldWithTag(tif, tag);
  const std::uint64_t size =
      std::uint64_t{bytes} * (field != nullptr ? TIFFDataWidth(TIFFFieldDataType(field)) : 1);
  if (size == 0 || size > limits::kMaxMetadataBlockBytes) return {};
  const auto* begin = static_cast<const std::uint8_t*>(data);
  return {begin, begin + size};
}

}  // namespace

SourceMetadata ReadTiffMetadata(TIFF* tif, const SourceFile& file) {
  SourceMetadata metadata;
  metadata.exif = ReadExif(tif, file);
  metadata.xmp = Field(tif, TIFFTAG_XMLPACKET);
  // Photoshop keeps the datasets in both places; ImageMagick writes tag 33723 cut short and
  // the whole of them only among its resources, so those come first.
  metadata.iptc = IptcFromPhotoshopResources(Field(tif, TIFFTAG_PHOTOSHOP));
  if (metadata.iptc.empty()) metadata.iptc = Field(tif, TIFFTAG_RICHTIFFIPTC);
  return metadata;
}

}  // namespace gdiplus
