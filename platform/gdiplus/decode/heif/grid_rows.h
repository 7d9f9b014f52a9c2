// A HEIC or AVIF grid (phones store their photos as 512 x 512 tiles) decoded a row of tiles at a
// time: the row's tiles side by side on the layer's threads, one libde265 or dav1d decode each
// on a thread of its own (hevc_stream.h, av1_tile.h), converted to RGB by libavif, and the row's
// pixel rows handed on
// before the next row is begun, so that memory follows one row of tiles, not the picture. A
// tile named in several places is decoded once for them all, across rows too.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gdiplus/decode/heif/heif_grid.h"
#include "platform/gdiplus/decode/heif/heif_items.h"
#include "platform/gdiplus/decode/row_sink.h"
#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

struct GridPlan {
  HeifGrid grid;
  std::uint32_t tileWidth = 0;
  std::uint32_t tileHeight = 0;
  int orientation = 1;  // the grid's irot as the EXIF orientation that turns it upright
  bool av1 = false;     // AV1 tiles (AVIF), else HEVC (HEIC)
};

// The primary image as a grid we stream: HEVC or AV1 tiles of one size covering the output, turned
// by irot at most (a grid mirrored or cropped is left to libheif, as is one with alpha, which
// the caller checks). Nothing for anything else.
std::optional<GridPlan> PlanGridRows(const HeifItems& items, const SourceFile& file);

// Whether the file's primary image is a grid PlanGridRows takes, without alpha (an auxl item
// naming it): such a grid is decoded here whichever library reads its header.
bool IsGridWithoutAlpha(const SourceFile& file);

// Begins `sink` at the grid's output size and hands on every row, stored as the grid has them
// (not yet turned). Tiles that fail are white; a grid of which no tile decodes fails.
Status DecodeGridRows(const GridPlan& plan, const HeifItems& items, const SourceFile& file,
                      RowSink& sink);

}  // namespace gdiplus
