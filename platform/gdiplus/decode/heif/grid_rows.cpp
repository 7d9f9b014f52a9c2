#include "platform/gdiplus/decode/heif/grid_rows.h"

#include <avif/avif.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "platform/gdiplus/decode/heif/av1_tile.h"
#include "platform/gdiplus/decode/heif/hevc_stream.h"
#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/threads/shares.h"

namespace gdiplus {
namespace {

// Rows handed to the sink at once.
constexpr std::uint32_t kBandRows = 16;
// A tile's side: HEVC's levels allow 8444 luma samples on a side at most; phones use 512.
constexpr std::uint32_t kMaxTileSide = 8448;
// A tile's coded data: a phone's 512 x 512 tile is about 100 KB; eight of these at once are
// what the row's decodes may hold of it.
constexpr std::uint64_t kMaxTileBytes = 16u << 20;
// A row of tiles, as decoded pixels (3 bytes each once converted): a 260 MP grid of
// 512 x 512 tiles has 8 MP in a row. Wider rows are libheif's.
constexpr std::uint64_t kMaxRowPixels = 1u << 25;
// The coded picture may be larger than its tile (coded in whole blocks of up to 64 x 64, or
// 128 x 128 in AV1), never by more.
constexpr std::uint32_t kMaxCodedPadding = 128;

std::uint32_t Big(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

// ispe: version and flags, then width and height.
bool SizeOf(const HeifItems& items, std::uint32_t id, std::uint32_t& width, std::uint32_t& height) {
  const HeifProperty* ispe = items.PropertyOf(id, "ispe");
  if (ispe == nullptr || ispe->body.size() < 12) return false;
  width = Big(ispe->body.data() + 4, 4);
  height = Big(ispe->body.data() + 8, 4);
  return width > 0 && height > 0;
}

// The colour description an nclx colr box gives, where the tile or the grid has one.
struct Nclx {
  int matrix = 2;  // unspecified: libavif takes BT.601, as libheif does
  bool fullRange = true;
};

std::optional<Nclx> NclxOf(const HeifItems& items, std::uint32_t id) {
  const HeifItem* item = items.Find(id);
  if (item == nullptr) return std::nullopt;
  for (const std::uint16_t index : item->properties) {
    if (index >= items.properties.size()) continue;
    const HeifProperty& p = items.properties[index];
    // colour_type, primaries, transfer, matrix (16 bits each), full range in the top bit.
    if (IsType(p.type, "colr") && p.body.size() >= 11 &&
        IsType(reinterpret_cast<const char*>(p.body.data()), "nclx")) {
      Nclx nclx;
      nclx.matrix = static_cast<int>(Big(p.body.data() + 8, 2));
      nclx.fullRange = (p.body[10] & 0x80) != 0;
      return nclx;
    }
  }
  return std::nullopt;
}

// The tile's HEVC stream as hevc_stream.h takes it: hvcC's parameter sets, then the tile's
// NAL units, each behind a 4-byte length.
bool TileStream(const HeifItems& items, const SourceFile& file, std::uint32_t id,
                std::vector<std::uint8_t>& stream) {
  const HeifProperty* hvcc = items.PropertyOf(id, "hvcC");
  if (hvcc == nullptr || hvcc->body.size() < 23) return false;
  const std::uint8_t* c = hvcc->body.data();
  const std::size_t size = hvcc->body.size();
  const int lengthBytes = (c[21] & 3) + 1;
  if (lengthBytes == 3) return false;  // not a length HEVC allows
  stream.clear();
  auto append = [&](const std::uint8_t* nal, std::size_t length) {
    const std::uint8_t prefix[4] = {
        static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
        static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    stream.insert(stream.end(), prefix, prefix + 4);
    stream.insert(stream.end(), nal, nal + length);
  };
  // numOfArrays, then per array its NAL type, a count and each unit behind a 16-bit length.
  std::size_t at = 23;
  for (int array = 0, arrays = c[22]; array < arrays; ++array) {
    if (size - at < 3) return false;
    const std::uint32_t units = Big(c + at + 1, 2);
    at += 3;
    for (std::uint32_t u = 0; u < units; ++u) {
      if (size - at < 2) return false;
      const std::uint32_t length = Big(c + at, 2);
      at += 2;
      if (size - at < length) return false;
      append(c + at, length);
      at += length;
    }
  }
  const auto data = items.Data(file, id, kMaxTileBytes);
  if (!data) return false;
  for (std::size_t p = 0; p < data->size();) {
    if (data->size() - p < static_cast<std::size_t>(lengthBytes)) return false;
    const std::uint32_t length = Big(data->data() + p, lengthBytes);
    p += static_cast<std::size_t>(lengthBytes);
    if (data->size() - p < length) return false;
    append(data->data() + p, length);
    p += length;
  }
  return true;
}

// A decoded picture's planes as either decoder leaves them, valid while it holds them.
struct Planes {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bits = 8;
  avifPixelFormat format = AVIF_PIXEL_FORMAT_YUV420;
  const std::uint8_t* data[3] = {};
  std::uint32_t stride[3] = {};  // bytes
  int matrix = 2;                // H.273, as the stream states it
  bool fullRange = true;
};

std::optional<Planes> PlanesOf(const de265_image& picture) {
  Planes planes;
  const int width = de265_get_image_width(&picture, 0);
  const int height = de265_get_image_height(&picture, 0);
  const int bits = de265_get_bits_per_pixel(&picture, 0);
  if (width <= 0 || height <= 0 || bits < 8 || bits > 16) return std::nullopt;
  planes.width = static_cast<std::uint32_t>(width);
  planes.height = static_cast<std::uint32_t>(height);
  planes.bits = static_cast<std::uint32_t>(bits);
  const de265_chroma chroma = de265_get_chroma_format(&picture);
  planes.format = chroma == de265_chroma_mono  ? AVIF_PIXEL_FORMAT_YUV400
                  : chroma == de265_chroma_420 ? AVIF_PIXEL_FORMAT_YUV420
                  : chroma == de265_chroma_422 ? AVIF_PIXEL_FORMAT_YUV422
                                               : AVIF_PIXEL_FORMAT_YUV444;
  for (int c = 0; c < (chroma == de265_chroma_mono ? 1 : 3); ++c) {
    int stride = 0;
    planes.data[c] = de265_get_image_plane(&picture, c, &stride);
    if (planes.data[c] == nullptr || stride <= 0 || de265_get_bits_per_pixel(&picture, c) != bits) {
      return std::nullopt;
    }
    planes.stride[c] = static_cast<std::uint32_t>(stride);
  }
  planes.matrix = de265_get_image_matrix_coefficients(&picture);
  planes.fullRange = de265_get_image_full_range_flag(&picture) != 0;
  return planes;
}

std::optional<Planes> PlanesOf(const Dav1dPicture& picture) {
  Planes planes;
  if (picture.p.w <= 0 || picture.p.h <= 0 || picture.seq_hdr == nullptr) return std::nullopt;
  planes.width = static_cast<std::uint32_t>(picture.p.w);
  planes.height = static_cast<std::uint32_t>(picture.p.h);
  planes.bits = static_cast<std::uint32_t>(picture.p.bpc);
  const Dav1dPixelLayout layout = picture.p.layout;
  planes.format = layout == DAV1D_PIXEL_LAYOUT_I400   ? AVIF_PIXEL_FORMAT_YUV400
                  : layout == DAV1D_PIXEL_LAYOUT_I420 ? AVIF_PIXEL_FORMAT_YUV420
                  : layout == DAV1D_PIXEL_LAYOUT_I422 ? AVIF_PIXEL_FORMAT_YUV422
                                                      : AVIF_PIXEL_FORMAT_YUV444;
  for (int c = 0; c < (layout == DAV1D_PIXEL_LAYOUT_I400 ? 1 : 3); ++c) {
    planes.data[c] = static_cast<const std::uint8_t*>(picture.data[c]);
    const ptrdiff_t stride = picture.stride[c == 0 ? 0 : 1];
    if (planes.data[c] == nullptr || stride <= 0) return std::nullopt;
    planes.stride[c] = static_cast<std::uint32_t>(stride);
  }
  planes.matrix = picture.seq_hdr->mtrx;
  planes.fullRange = picture.seq_hdr->color_range != 0;
  return planes;
}

struct ImageFreer {
  void operator()(avifImage* image) const { avifImageDestroy(image); }
};

// The decoded tile into `rgb` (tileWidth x tileHeight, 3 bytes a pixel, white beyond what the
// picture covers), through libavif's conversion over a view of the decoder's planes; the
// tile's or grid's nclx, where there is one, says how to read them, else the stream does.
Status ToRgb(const std::optional<Planes>& planes, const std::optional<Nclx>& nclx,
             std::uint32_t tileWidth, std::uint32_t tileHeight, std::vector<std::uint8_t>& rgb) {
  if (!planes || planes->bits < 8 || planes->bits > 16) return GenericError;
  const std::unique_ptr<avifImage, ImageFreer> view(avifImageCreateEmpty());
  if (!view) return OutOfMemory;
  // A picture larger than its tile is converted where the tile lies, the rest cut off.
  view->width = std::min(planes->width, tileWidth);
  view->height = std::min(planes->height, tileHeight);
  view->depth = planes->bits;
  view->yuvFormat = planes->format;
  view->matrixCoefficients =
      static_cast<avifMatrixCoefficients>(nclx ? nclx->matrix : planes->matrix);
  view->yuvRange =
      (nclx ? nclx->fullRange : planes->fullRange) ? AVIF_RANGE_FULL : AVIF_RANGE_LIMITED;
  for (int c = 0; c < 3; ++c) {
    view->yuvPlanes[c] = const_cast<std::uint8_t*>(planes->data[c]);
    view->yuvRowBytes[c] = planes->stride[c];
  }
  view->imageOwnsYUVPlanes = AVIF_FALSE;
  std::fill(rgb.begin(), rgb.end(), 0xFF);
  avifRGBImage out;
  avifRGBImageSetDefaults(&out, view.get());
  out.format = AVIF_RGB_FORMAT_RGB;
  out.depth = 8;
  out.rowBytes = tileWidth * 3;
  // Nearest chroma, as libheif converts the grids it composes.
  out.chromaUpsampling = AVIF_CHROMA_UPSAMPLING_NEAREST;
  out.pixels = rgb.data();
  const avifResult converted = avifImageYUVToRGB(view.get(), &out);
  view->yuvPlanes[0] = view->yuvPlanes[1] = view->yuvPlanes[2] = nullptr;
  return converted == AVIF_RESULT_OK ? Ok : GenericError;
}

// An orientation as the EXIF value that turns the stored picture upright: irot turns
// anticlockwise by angle * 90 degrees.
int OrientationOfRotation(int angle) {
  static constexpr int kTurned[4] = {1, 8, 3, 6};
  return kTurned[angle & 3];
}

}  // namespace

std::optional<GridPlan> PlanGridRows(const HeifItems& items, const SourceFile& file) {
  std::optional<HeifGrid> grid = PrimaryGrid(items, file);
  if (!grid) return std::nullopt;
  if (items.PropertyOf(items.primary, "imir") != nullptr ||
      items.PropertyOf(items.primary, "clap") != nullptr) {
    return std::nullopt;
  }
  GridPlan plan;
  const HeifItem* first = items.Find(grid->tiles.front());
  if (first == nullptr) return std::nullopt;
  plan.av1 = IsType(first->type, "av01");
  if (!plan.av1 && !IsType(first->type, "hvc1")) return std::nullopt;
  for (const std::uint32_t tile : grid->tiles) {
    const HeifItem* item = items.Find(tile);
    std::uint32_t width = 0, height = 0;
    if (item == nullptr || !IsType(item->type, plan.av1 ? "av01" : "hvc1") ||
        !SizeOf(items, tile, width, height) ||
        items.PropertyOf(tile, plan.av1 ? "av1C" : "hvcC") == nullptr) {
      return std::nullopt;
    }
    if (plan.tileWidth == 0) plan.tileWidth = width, plan.tileHeight = height;
    if (width != plan.tileWidth || height != plan.tileHeight) return std::nullopt;
  }
  // The tiles cover the output, and each column and row reaches into it.
  const std::uint64_t coveredWidth = std::uint64_t{plan.tileWidth} * grid->columns;
  const std::uint64_t coveredHeight = std::uint64_t{plan.tileHeight} * grid->rows;
  if (plan.tileWidth > kMaxTileSide || plan.tileHeight > kMaxTileSide ||
      coveredWidth < grid->width || coveredHeight < grid->height ||
      coveredWidth - plan.tileWidth >= grid->width ||
      coveredHeight - plan.tileHeight >= grid->height ||
      coveredWidth * plan.tileHeight > kMaxRowPixels) {
    return std::nullopt;
  }
  if (const HeifProperty* irot = items.PropertyOf(items.primary, "irot");
      irot != nullptr && !irot->body.empty()) {
    plan.orientation = OrientationOfRotation(irot->body[0]);
  }
  plan.grid = std::move(*grid);
  return plan;
}

bool IsGridWithoutAlpha(const SourceFile& file) {
  const std::optional<HeifItems> items = ReadHeifItems(file);
  if (!items || !PlanGridRows(*items, file)) return false;
  for (const auto& [alpha, masters] : items->auxiliaryOf) {
    if (std::find(masters.begin(), masters.end(), items->primary) != masters.end()) return false;
  }
  return true;
}

Status DecodeGridRows(const GridPlan& plan, const HeifItems& items, const SourceFile& file,
                      RowSink& sink) {
  const HeifGrid& grid = plan.grid;
  const std::uint32_t tileWidth = plan.tileWidth;
  const std::uint32_t tileHeight = plan.tileHeight;
  const std::optional<Nclx> gridNclx = NclxOf(items, items.primary);
  const std::size_t tileBytes = std::size_t{tileWidth} * tileHeight * 3;
  // Decoded tiles by item: the current row's, kept into the next row for those it names again.
  std::map<std::uint32_t, std::vector<std::uint8_t>> decoded;
  std::map<std::uint32_t, bool> ok;
  if (const Status status = sink.Begin(grid.width, grid.height, kBandRows); status != Ok) {
    return status;
  }
  for (std::uint32_t row = 0; row < grid.rows; ++row) {
    const std::uint32_t top = row * tileHeight;
    if (top >= grid.height) break;
    // This row's items not decoded yet; those of the row before that it does not name go.
    std::vector<std::uint32_t> wanted;
    std::map<std::uint32_t, std::vector<std::uint8_t>> kept;
    for (std::uint32_t column = 0; column < grid.columns; ++column) {
      const std::uint32_t id = grid.tiles[std::size_t{row} * grid.columns + column];
      if (kept.count(id) > 0) continue;
      if (auto found = decoded.find(id); found != decoded.end()) {
        kept[id] = std::move(found->second);
        decoded.erase(found);
        continue;
      }
      try {
        kept[id].resize(tileBytes);
      } catch (const std::bad_alloc&) {
        return OutOfMemory;
      }
      wanted.push_back(id);
    }
    decoded = std::move(kept);
    // Looked up before the threads start: they share the map only to read through these.
    std::vector<std::vector<std::uint8_t>*> targets;
    for (const std::uint32_t id : wanted) targets.push_back(&decoded[id]);
    std::vector<Status> results(wanted.size(), GenericError);
    const Status ran = threads::RunShares(static_cast<unsigned>(wanted.size()), [&](unsigned i) {
      const std::uint32_t id = wanted[i];
      std::vector<std::uint8_t>& rgb = *targets[i];
      std::vector<std::uint8_t> stream;
      try {
        if (plan.av1) {
          // An AV1 item's data is the stream as it is.
          std::optional<std::vector<std::uint8_t>> data = items.Data(file, id, kMaxTileBytes);
          if (data) stream = std::move(*data);
        } else if (!TileStream(items, file, id, stream)) {
          stream.clear();
        }
      } catch (const std::bad_alloc&) {
        return OutOfMemory;
      }
      if (stream.empty()) {
        std::fill(rgb.begin(), rgb.end(), 0xFF);
        return Ok;
      }
      const std::optional<Nclx> nclx = NclxOf(items, id) ? NclxOf(items, id) : gridNclx;
      const std::uint64_t maxPixels =
          std::uint64_t{tileWidth + kMaxCodedPadding} * (tileHeight + kMaxCodedPadding);
      results[i] =
          plan.av1
              ? DecodeAv1Tile(stream, maxPixels,
                              [&](const Dav1dPicture& picture) {
                                return ToRgb(PlanesOf(picture), nclx, tileWidth, tileHeight, rgb);
                              })
              : DecodeHevcStream(stream, false, maxPixels, [&](const de265_image& picture) {
                  return ToRgb(PlanesOf(picture), nclx, tileWidth, tileHeight, rgb);
                });
      if (results[i] == OutOfMemory) return OutOfMemory;
      if (results[i] != Ok) std::fill(rgb.begin(), rgb.end(), 0xFF);
      return Ok;
    });
    if (ran != Ok) return ran;
    for (std::size_t i = 0; i < wanted.size(); ++i) ok[wanted[i]] = results[i] == Ok;
    bool anyDecoded = false;
    for (std::uint32_t column = 0; column < grid.columns; ++column) {
      anyDecoded = anyDecoded || ok[grid.tiles[std::size_t{row} * grid.columns + column]];
    }
    // The row's pixel rows, each put together from its tiles as it goes to the sink.
    const std::uint32_t rows = std::min(tileHeight, grid.height - top);
    for (std::uint32_t y0 = 0; y0 < rows; y0 += kBandRows) {
      const std::uint32_t count = std::min(kBandRows, rows - y0);
      std::uint8_t* out = sink.Next(count);
      if (out == nullptr) return Ok;
      for (std::uint32_t r = 0; r < count; ++r) {
        std::uint8_t* line = out + r * sink.Stride();
        for (std::uint32_t column = 0; column < grid.columns; ++column) {
          const std::uint32_t left = column * tileWidth;
          if (left >= grid.width) break;
          const std::uint32_t id = grid.tiles[std::size_t{row} * grid.columns + column];
          const std::uint32_t width = std::min(tileWidth, grid.width - left);
          std::memcpy(line + std::size_t{left} * 3,
                      decoded[id].data() + std::size_t{y0 + r} * tileWidth * 3,
                      std::size_t{width} * 3);
        }
      }
      sink.Commit(anyDecoded);
    }
  }
  return Ok;
}

}  // namespace gdiplus
