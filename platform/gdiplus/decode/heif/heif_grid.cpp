#include "platform/gdiplus/decode/heif/heif_grid.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/gdiplus/byte_order.h"

namespace gdiplus {
namespace {

// The meta box is read whole: it holds item headers only, a few kilobytes even for a grid of
// hundreds of tiles. One larger than this is no grid we look into.
constexpr std::uint64_t kMaxMetaBytes = 1u << 20;
// Top-level boxes walked before meta (ftyp, and a few that writers put first).
constexpr int kMaxTopLevelBoxes = 16;

struct Box {
  std::uint64_t start = 0;  // of its contents, after the header
  std::uint64_t size = 0;   // of its contents
  char type[4] = {};
};

// The box whose header is at `at` within `bytes`, or nothing when it does not fit.
std::optional<Box> BoxAt(const std::uint8_t* bytes, std::uint64_t at, std::uint64_t end) {
  if (end - at < 8) return std::nullopt;
  Box box;
  std::uint64_t size = U32BigEndian(bytes + at);
  std::memcpy(box.type, bytes + at + 4, 4);
  std::uint64_t header = 8;
  if (size == 1) {
    if (end - at < 16) return std::nullopt;
    size = std::uint64_t{U32BigEndian(bytes + at + 8)} << 32 | U32BigEndian(bytes + at + 12);
    header = 16;
  } else if (size == 0) {
    size = end - at;  // to the end
  }
  if (size < header || size > end - at) return std::nullopt;
  box.start = at + header;
  box.size = size - header;
  return box;
}

bool Is(const Box& box, const char* type) { return std::memcmp(box.type, type, 4) == 0; }

std::uint32_t U16BigEndian(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }

// The primary item's type from meta's pitm and iinf boxes.
bool GridInMeta(const std::uint8_t* meta, std::uint64_t size) {
  std::optional<std::uint32_t> primary;
  std::optional<Box> iinf;
  for (std::uint64_t at = 4; at < size;) {  // after meta's version and flags
    const std::optional<Box> box = BoxAt(meta, at, size);
    if (!box) return false;
    if (Is(*box, "pitm") && box->size >= 6) {
      primary = meta[box->start] == 0 ? U16BigEndian(meta + box->start + 4)
                                      : (box->size >= 8 ? U32BigEndian(meta + box->start + 4) : 0);
    } else if (Is(*box, "iinf")) {
      iinf = box;
    }
    at = box->start + box->size;
  }
  if (!primary || !iinf || iinf->size < 6) return false;
  const std::uint64_t end = iinf->start + iinf->size;
  std::uint64_t at = iinf->start + (meta[iinf->start] == 0 ? 6 : 8);  // version, flags, count
  while (at < end) {
    const std::optional<Box> infe = BoxAt(meta, at, end);
    if (!infe) return false;
    at = infe->start + infe->size;
    if (!Is(*infe, "infe")) continue;
    const std::uint8_t* p = meta + infe->start;
    const int version = p[0];
    if (version < 2) continue;  // no item type before version 2
    const std::uint64_t idBytes = version == 2 ? 2 : 4;
    if (infe->size < 4 + idBytes + 2 + 4) continue;
    const std::uint32_t id = idBytes == 2 ? U16BigEndian(p + 4) : U32BigEndian(p + 4);
    if (id == *primary) return std::memcmp(p + 4 + idBytes + 2, "grid", 4) == 0;
  }
  return false;
}

}  // namespace

bool PrimaryItemIsGrid(const SourceFile& file) {
  std::uint64_t at = 0;
  for (int i = 0; i < kMaxTopLevelBoxes && at < file.size(); ++i) {
    // Only the header is read: the box is measured against the file, not against these bytes.
    std::uint8_t header[16] = {};
    const std::size_t got = file.ReadAt(at, header, sizeof header);
    if (got < 8 || (U32BigEndian(header) == 1 && got < 16)) return false;
    const std::uint64_t headerBytes = U32BigEndian(header) == 1 ? 16 : 8;
    std::uint64_t size = headerBytes == 16 ? std::uint64_t{U32BigEndian(header + 8)} << 32 |
                                                 U32BigEndian(header + 12)
                                           : U32BigEndian(header);
    if (size == 0) size = file.size() - at;
    if (size < headerBytes || size > file.size() - at) return false;
    if (std::memcmp(header + 4, "meta", 4) == 0) {
      const std::uint64_t contents = size - headerBytes;
      if (contents > kMaxMetaBytes) return false;
      std::vector<std::uint8_t> meta(contents);
      if (file.ReadAt(at + headerBytes, meta.data(), meta.size()) != meta.size()) return false;
      return GridInMeta(meta.data(), meta.size());
    }
    at += size;
  }
  return false;
}

}  // namespace gdiplus
