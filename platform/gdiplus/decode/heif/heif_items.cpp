/*
 * Walks the top-level boxes to the first meta, loads that box into memory and gathers its item
 * tables into one HeifItems. ReadMeta hands each child box to its reader; the readers cut nested
 * boxes with NextBox and take numbers through Fields. The tables are joined by item ID, so iinf,
 * iloc and ipma may come in any order, each filling its own part of the same entry. A box that
 * does not parse makes the whole read give nothing. Item bytes are fetched later, by Data, from
 * the file or the copied idat.
 */
#include "platform/gdiplus/decode/heif/heif_items.h"

#include <cstring>

#include "platform/gdiplus/byte_order.h"

namespace gdiplus {
namespace {

// The meta box is read whole: it holds item headers only, a few kilobytes even for a grid of
// hundreds of tiles.
constexpr std::uint64_t kMaxHeifMetaBytes = 1u << 20;
// Top-level boxes walked before meta (ftyp, and a few that writers put first).
constexpr int kMaxTopLevelBoxes = 16;
// Items, properties and references a meta box may list: a 260 MP grid of 512 x 512 tiles has
// about a thousand tiles.
constexpr std::uint64_t kMaxEntries = 1u << 16;

// Big-endian fields read in order; any read past the end marks the whole read failed and
// gives 0.
class Fields {
 public:
  // Borrows the bytes, which must outlive this object and whatever here() returned.
  Fields(const std::uint8_t* data, std::uint64_t size) : data_(data), size_(size) {}

  std::uint64_t Read(int bytes) {
    // at_ never passes size_, so the subtraction cannot wrap. The limit of 8 also catches iloc's
    // field sizes, which are nibbles and can say up to 15. Reading 0 bytes succeeds and gives 0,
    // which is how absent fields are read.
    if (bytes < 0 || bytes > 8 || size_ - at_ < static_cast<std::uint64_t>(bytes) || !ok_) {
      ok_ = false;
      return 0;
    }
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | data_[at_++];
    return v;
  }
  void Skip(std::uint64_t bytes) {
    // A skip too far leaves the position where it was, but the failure sticks and later reads give
    // 0.
    if (size_ - at_ < bytes) ok_ = false;
    if (ok_) at_ += bytes;
  }
  bool ok() const { return ok_; }
  bool done() const { return at_ >= size_; }
  std::uint64_t at() const { return at_; }
  const std::uint8_t* here() const { return data_ + at_; }
  std::uint64_t left() const { return size_ - at_; }

 private:
  const std::uint8_t* data_;
  std::uint64_t size_;
  std::uint64_t at_ = 0;
  bool ok_ = true;
};

// A view into the buffer being parsed, not a copy: what must outlast the parse is copied out of
// it.
struct Box {
  char type[4] = {};
  const std::uint8_t* body = nullptr;
  std::uint64_t size = 0;  // of the body
};

// The next box in `fields`, or nothing when its header or size does not fit.
std::optional<Box> NextBox(Fields& fields) {
  // Taken before the header is read, because a box's size counts its header too.
  const std::uint64_t start = fields.at();
  const std::uint64_t left = fields.left();
  std::uint64_t size = fields.Read(4);
  Box box;
  const std::uint64_t type = fields.Read(4);
  for (int i = 0; i < 4; ++i) box.type[i] = static_cast<char>(type >> (24 - 8 * i));
  // A size of 1 says that the real size follows the type in 8 bytes, making the header 16 bytes
  // instead of 8.
  if (size == 1) size = fields.Read(8);
  // A size of 0 means the box runs to the end of what encloses it.
  if (size == 0) size = left;
  const std::uint64_t header = fields.at() - start;
  // Checked before the subtraction below, which would wrap for a size smaller than the header. A
  // size of 24 with an 8-byte header leaves a body of 16.
  if (!fields.ok() || size < header || size > left) return std::nullopt;
  box.body = fields.here();
  box.size = size - header;
  // Moves past the whole body, so a caller may ignore a box or read only part of it and still find
  // the next one.
  fields.Skip(box.size);
  return box;
}

// Records each item's type under its ID. The entry may already exist if iloc or ipma came first,
// so only the type is written.
bool ReadIinf(const Box& box, HeifItems& out) {
  Fields f(box.body, box.size);
  const int version = static_cast<int>(f.Read(1));
  f.Skip(3);
  f.Read(version == 0 ? 2 : 4);  // the count: the boxes themselves are what counts
  while (f.ok() && !f.done()) {
    const std::optional<Box> infe = NextBox(f);
    if (!infe) return false;
    if (!IsType(infe->type, "infe")) continue;
    Fields e(infe->body, infe->size);
    const int v = static_cast<int>(e.Read(1));
    e.Skip(3);
    if (v < 2) continue;  // no item type before version 2
    // Version 2 has 16-bit item IDs, later versions 32-bit ones.
    const auto id = static_cast<std::uint32_t>(e.Read(v == 2 ? 2 : 4));
    e.Read(2);  // protection index
    const std::uint64_t type = e.Read(4);
    if (!e.ok()) return false;
    HeifItem& item = out.items[id];
    for (int i = 0; i < 4; ++i) item.type[i] = static_cast<char>(type >> (24 - 8 * i));
    if (out.items.size() > kMaxEntries) return false;
  }
  return f.ok();
}

// Records where each item's bytes lie. The box states the widths of its own fields: sizes of
// 0x4480 mean 4-byte offsets, 4-byte lengths and 8-byte bases.
bool ReadIloc(const Box& box, HeifItems& out) {
  Fields f(box.body, box.size);
  const int version = static_cast<int>(f.Read(1));
  f.Skip(3);
  const auto sizes = f.Read(2);
  const int offsetSize = static_cast<int>(sizes >> 12 & 15);
  const int lengthSize = static_cast<int>(sizes >> 8 & 15);
  const int baseSize = static_cast<int>(sizes >> 4 & 15);
  const int indexSize = version >= 1 ? static_cast<int>(sizes & 15) : 0;
  const std::uint64_t count = f.Read(version < 2 ? 2 : 4);
  // Refused before the loop, since a later version could lay out its entries differently.
  if (version > 2 || count > kMaxEntries) return false;
  for (std::uint64_t i = 0; i < count && f.ok(); ++i) {
    const auto id = static_cast<std::uint32_t>(f.Read(version < 2 ? 2 : 4));
    HeifItem& item = out.items[id];
    // The low four bits choose what the offsets count from: 0 the start of the file, 1 the idat
    // body. Version 0 has no such field and means the file.
    item.constructionMethod = version >= 1 ? static_cast<int>(f.Read(2) & 15) : 0;
    f.Read(2);  // data reference: only this file is read
    const std::uint64_t base = f.Read(baseSize);
    const std::uint64_t extents = f.Read(2);
    // An item listed twice keeps its last extents, not both sets joined.
    item.extents.clear();
    for (std::uint64_t e = 0; e < extents && f.ok(); ++e) {
      // Read only to move past it; its width is 0 in version 0.
      f.Read(indexSize);
      const std::uint64_t offset = f.Read(offsetSize);
      const std::uint64_t length = f.Read(lengthSize);
      // The sum is not checked here; Data measures every extent it copies against its source.
      item.extents.push_back({base + offset, length});
    }
  }
  return f.ok() && out.items.size() <= kMaxEntries;
}

// Keeps two kinds of reference, dimg (a derived image to its inputs, in order) and auxl (an
// auxiliary item to the items it serves). A later box of the same kind and source replaces the
// earlier list.
bool ReadIref(const Box& box, HeifItems& out) {
  Fields f(box.body, box.size);
  const int version = static_cast<int>(f.Read(1));
  f.Skip(3);
  const int idBytes = version == 0 ? 2 : 4;
  std::uint64_t total = 0;
  while (f.ok() && !f.done()) {
    const std::optional<Box> reference = NextBox(f);
    if (!reference) return false;
    Fields r(reference->body, reference->size);
    const auto from = static_cast<std::uint32_t>(r.Read(idBytes));
    const std::uint64_t count = r.Read(2);
    // Summed over all references, so that many small lists are bounded as well as one long one.
    total += count;
    if (total > kMaxEntries) return false;
    std::vector<std::uint32_t> to;
    for (std::uint64_t i = 0; i < count; ++i)
      to.push_back(static_cast<std::uint32_t>(r.Read(idBytes)));
    if (!r.ok()) return false;
    if (IsType(reference->type, "dimg")) out.derivedFrom[from] = std::move(to);
    if (IsType(reference->type, "auxl")) out.auxiliaryOf[from] = std::move(to);
  }
  return f.ok();
}

// Reads the property list (ipco) and the item associations (ipma). Associations are kept as
// indices and not resolved here, so either box may come first.
bool ReadIprp(const Box& box, HeifItems& out) {
  Fields f(box.body, box.size);
  while (f.ok() && !f.done()) {
    const std::optional<Box> child = NextBox(f);
    if (!child) return false;
    if (IsType(child->type, "ipco")) {
      Fields p(child->body, child->size);
      while (p.ok() && !p.done()) {
        const std::optional<Box> property = NextBox(p);
        // Every property is kept, whatever its type, because associations count positions in this
        // list.
        if (!property || out.properties.size() >= kMaxEntries) return false;
        HeifProperty& added = out.properties.emplace_back();
        std::memcpy(added.type, property->type, 4);
        added.body.assign(property->body, property->body + property->size);
      }
    } else if (IsType(child->type, "ipma")) {
      Fields a(child->body, child->size);
      const int version = static_cast<int>(a.Read(1));
      const std::uint64_t flags = a.Read(3);
      const std::uint64_t entries = a.Read(4);
      if (entries > kMaxEntries) return false;
      for (std::uint64_t i = 0; i < entries && a.ok(); ++i) {
        const auto id = static_cast<std::uint32_t>(a.Read(version < 1 ? 2 : 4));
        const std::uint64_t count = a.Read(1);
        HeifItem& item = out.items[id];
        for (std::uint64_t j = 0; j < count; ++j) {
          const std::uint64_t v = a.Read(flags & 1 ? 2 : 1);
          const std::uint64_t index = v & (flags & 1 ? 0x7FFF : 0x7F);  // the top bit: essential
          // The file counts properties from 1, with 0 for none: a one-byte 0x83 is property 3,
          // essential, and is stored as 2.
          if (index > 0) item.properties.push_back(static_cast<std::uint16_t>(index - 1));
        }
      }
      if (!a.ok()) return false;
    }
  }
  return f.ok();
}

// Children may come in any order, and those of other types are passed over.
bool ReadMeta(const std::uint8_t* meta, std::uint64_t size, HeifItems& out) {
  Fields f(meta, size);
  f.Skip(4);  // version and flags
  while (f.ok() && !f.done()) {
    const std::optional<Box> box = NextBox(f);
    if (!box) return false;
    bool ok = true;
    if (IsType(box->type, "pitm")) {
      Fields p(box->body, box->size);
      const int version = static_cast<int>(p.Read(1));
      p.Skip(3);
      out.primary = static_cast<std::uint32_t>(p.Read(version == 0 ? 2 : 4));
      ok = p.ok();
    } else if (IsType(box->type, "iinf")) {
      ok = ReadIinf(*box, out);
    } else if (IsType(box->type, "iloc")) {
      ok = ReadIloc(*box, out);
    } else if (IsType(box->type, "iref")) {
      ok = ReadIref(*box, out);
    } else if (IsType(box->type, "iprp")) {
      ok = ReadIprp(*box, out);
    } else if (IsType(box->type, "idat")) {
      out.idat.assign(box->body, box->body + box->size);
    }
    if (!ok) return false;
  }
  return f.ok();
}

}  // namespace

// Box types are four bytes without a terminator, hence memcmp; both arguments need at least four
// readable characters.
bool IsType(const char* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

const HeifItem* HeifItems::Find(std::uint32_t id) const {
  const auto found = items.find(id);
  return found == items.end() ? nullptr : &found->second;
}

// The first match in the item's association order wins. Indices are checked here because ipma may
// name a property that ipco does not hold.
const HeifProperty* HeifItems::PropertyOf(std::uint32_t id, const char* type) const {
  const HeifItem* item = Find(id);
  if (item == nullptr) return nullptr;
  for (const std::uint16_t index : item->properties) {
    if (index < properties.size() && IsType(properties[index].type, type)) {
      return &properties[index];
    }
  }
  return nullptr;
}

// Joins the item's extents in order into one buffer. Nothing is returned for an unknown item,
// another construction method, more than maxBytes or an extent outside its source; an item without
// extents gives an empty buffer.
std::optional<std::vector<std::uint8_t>> HeifItems::Data(const SourceFile& file, std::uint32_t id,
                                                         std::uint64_t maxBytes) const {
  const HeifItem* item = Find(id);
  if (item == nullptr || item->constructionMethod > 1) return std::nullopt;
  std::uint64_t total = 0;
  for (const HeifExtent& extent : item->extents) {
    total += extent.length;
    // Testing each length as well as the sum catches a length so large that the addition wrapped.
    if (extent.length > maxBytes || total > maxBytes) return std::nullopt;
  }
  std::vector<std::uint8_t> data;
  try {
    data.resize(total);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  std::uint64_t at = 0;
  for (const HeifExtent& extent : item->extents) {
    // An empty extent adds nothing, so its offset is not checked.
    if (extent.length == 0) continue;
    if (item->constructionMethod == 1) {
      // Compared by subtraction, because offset + length could wrap and look in range.
      if (extent.offset > idat.size() || extent.length > idat.size() - extent.offset) {
        return std::nullopt;
      }
      std::memcpy(data.data() + at, idat.data() + extent.offset, extent.length);
    } else if (extent.offset > file.size() || extent.length > file.size() - extent.offset ||
               file.ReadAt(extent.offset, data.data() + at, extent.length) != extent.length) {
      return std::nullopt;
    }
    at += extent.length;
  }
  return data;
}

// Gives nothing when no meta box starts among the first kMaxTopLevelBoxes boxes.
std::optional<HeifItems> ReadHeifItems(const SourceFile& file) {
  std::uint64_t at = 0;
  for (int i = 0; i < kMaxTopLevelBoxes && at < file.size(); ++i) {
    // Only the header is read: the box is measured against the file, not against these bytes.
    std::uint8_t header[16] = {};
    const std::size_t got = file.ReadAt(at, header, sizeof header);
    if (got < 8 || (U32BigEndian(header) == 1 && got < 16)) return std::nullopt;
    const std::uint64_t headerBytes = U32BigEndian(header) == 1 ? 16 : 8;
    std::uint64_t size = headerBytes == 16 ? std::uint64_t{U32BigEndian(header + 8)} << 32 |
                                                 U32BigEndian(header + 12)
                                           : U32BigEndian(header);
    if (size == 0) size = file.size() - at;
    // At least a header's length, so each step advances, and never past the end, so `at` cannot
    // overflow.
    if (size < headerBytes || size > file.size() - at) return std::nullopt;
    if (std::memcmp(header + 4, "meta", 4) == 0) {
      const std::uint64_t contents = size - headerBytes;
      if (contents > kMaxHeifMetaBytes) return std::nullopt;
      std::vector<std::uint8_t> meta(contents);
      if (file.ReadAt(at + headerBytes, meta.data(), meta.size()) != meta.size()) {
        return std::nullopt;
      }
      HeifItems items;
      if (!ReadMeta(meta.data(), meta.size(), items)) return std::nullopt;
      return items;
    }
    at += size;
  }
  return std::nullopt;
}

}  // namespace gdiplus
