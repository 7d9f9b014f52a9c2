// A HEIF file's primary image as a grid of separately coded tiles (as phones store their
// photos), read from the item boxes alone (heif_items.h), before or beside a library's parse.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gdiplus/decode/heif/heif_items.h"
#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

// False for anything else, and for a file whose boxes cannot be walked.
bool PrimaryItemIsGrid(const SourceFile& file);

struct HeifGrid {
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;
  std::uint32_t width = 0;  // the output, at most the tiles' extent
  std::uint32_t height = 0;
  std::vector<std::uint32_t> tiles;  // row by row; an item may stand in several places
};

// The primary item's grid descriptor and tiles, or nothing when it is no grid or they do not
// agree (a tile count other than rows * columns).
std::optional<HeifGrid> PrimaryGrid(const HeifItems& items, const SourceFile& file);

}  // namespace gdiplus
