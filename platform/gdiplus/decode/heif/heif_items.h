// The item boxes of a HEIF file's meta box, read by us where libheif 1.15 offers no way to
// them (a grid's tiles one by one): which item is primary, each item's type, where its data
// lies, its properties, and the references between items. Nothing here decodes a picture.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

struct HeifExtent {
  std::uint64_t offset = 0;  // in the file, or in idat for construction method 1
  std::uint64_t length = 0;
};

struct HeifItem {
  char type[4] = {};
  int constructionMethod = 0;  // 0 the file, 1 the idat box
  std::vector<HeifExtent> extents;
  std::vector<std::uint16_t> properties;  // indexes into HeifItems::properties, from 0
};

struct HeifProperty {
  char type[4] = {};
  std::vector<std::uint8_t> body;  // after the box header (a full box's version included)
};

struct HeifItems {
  std::uint32_t primary = 0;
  std::map<std::uint32_t, HeifItem> items;
  std::vector<HeifProperty> properties;
  // iref by reference type: from item -> to items, in the file's order (repeats kept).
  std::map<std::uint32_t, std::vector<std::uint32_t>> derivedFrom;  // dimg
  std::map<std::uint32_t, std::vector<std::uint32_t>> auxiliaryOf;  // auxl
  std::vector<std::uint8_t> idat;

  const HeifItem* Find(std::uint32_t id) const;
  // The item's first property of this type, or null.
  const HeifProperty* PropertyOf(std::uint32_t id, const char* type) const;
  // The item's data, its extents joined; nothing when they do not lie in the file or idat, or
  // come to more than `maxBytes`.
  std::optional<std::vector<std::uint8_t>> Data(const SourceFile& file, std::uint32_t id,
                                                std::uint64_t maxBytes) const;
};

// The meta box of the file, read whole and walked; nothing when the file has none we can
// walk. Bounded: meta is read only up to kMaxHeifMetaBytes.
std::optional<HeifItems> ReadHeifItems(const SourceFile& file);

bool IsType(const char* type, const char* name);

}  // namespace gdiplus
