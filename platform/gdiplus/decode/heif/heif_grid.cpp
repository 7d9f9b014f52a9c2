/*
 * Turns the primary item's grid descriptor and its dimg references into a HeifGrid, checking that
 * the two agree on the tile count. PrimaryItemIsGrid parses the boxes itself and tests the type
 * alone, so its true does not promise that PrimaryGrid will accept the descriptor.
 */
#include "platform/gdiplus/decode/heif/heif_grid.h"

namespace gdiplus {
namespace {

// A grid descriptor is 8 or 12 bytes; more is no descriptor.
constexpr std::uint64_t kMaxGridDescriptorBytes = 64;

std::uint32_t Big(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

}  // namespace

bool PrimaryItemIsGrid(const SourceFile& file) {
  const std::optional<HeifItems> items = ReadHeifItems(file);
  if (!items) return false;
  const HeifItem* primary = items->Find(items->primary);
  return primary != nullptr && IsType(primary->type, "grid");
}

std::optional<HeifGrid> PrimaryGrid(const HeifItems& items, const SourceFile& file) {
  const HeifItem* primary = items.Find(items.primary);
  if (primary == nullptr || !IsType(primary->type, "grid")) return std::nullopt;
  const auto descriptor = items.Data(file, items.primary, kMaxGridDescriptorBytes);
  // version 0, flags (bit 0: 32-bit sizes), rows - 1, columns - 1, output width and height.
  if (!descriptor || descriptor->size() < 8 || (*descriptor)[0] != 0) return std::nullopt;
  const std::uint8_t* d = descriptor->data();
  const int sizeBytes = d[1] & 1 ? 4 : 2;
  // 16-bit sizes need 4 + 2 * 2 = 8 bytes, 32-bit ones 4 + 2 * 4 = 12.
  if (descriptor->size() < 4 + 2u * sizeBytes) return std::nullopt;
  HeifGrid grid;
  // Stored less one: a byte of 7 means 8 rows, and the product below is at most 256 * 256.
  grid.rows = d[2] + 1u;
  grid.columns = d[3] + 1u;
  grid.width = Big(d + 4, sizeBytes);
  grid.height = Big(d + 4 + sizeBytes, sizeBytes);
  const auto tiles = items.derivedFrom.find(items.primary);
  if (tiles == items.derivedFrom.end() || tiles->second.size() != grid.rows * grid.columns ||
      grid.width == 0 || grid.height == 0) {
    return std::nullopt;
  }
  grid.tiles = tiles->second;
  return grid;
}

}  // namespace gdiplus
