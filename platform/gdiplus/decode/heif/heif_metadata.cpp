/*
 * Takes the first usable Exif block and the first usable XMP packet from a libheif image handle.
 * HeifMetadata lists the block ids of each type, reads them in turn and stops at the first
 * non-empty result. An empty vector stands for failure throughout, so a bad block is passed over
 * and the next one tried.
 */
#include "platform/gdiplus/decode/heif/heif_metadata.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/gdiplus/exif/exif_structure.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBlock(const heif_image_handle* handle, heif_item_id id) {
  const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
  // The 4 extra bytes leave room for an Exif item's offset field, so a TIFF structure of exactly
  // the limit still passes.
  if (size == 0 || size > limits::kMaxMetadataBlockBytes + 4) return {};
  Bytes data(size);
  if (heif_image_handle_get_metadata(handle, id, data.data()).code != heif_error_Ok) return {};
  return data;
}

std::vector<heif_item_id> BlocksOfType(const heif_image_handle* handle, const char* type) {
  const int count = heif_image_handle_get_number_of_metadata_blocks(handle, type);
  if (count <= 0) return {};
  std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
  const int got = heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(), count);
  // Drops ids libheif did not fill in, and caps how many blocks the callers try.
  ids.resize(static_cast<std::size_t>(std::clamp(got, 0, limits::kMaxHeifMetadataBlocks)));
  return ids;
}

}  // namespace

std::vector<std::uint8_t> ExifOfItem(const std::uint8_t* item, std::size_t size) {
  const exif::Bytes tiff = exif::AfterOffsetField({item, size});
  if (tiff.empty() || tiff.size() > limits::kMaxMetadataBlockBytes) return {};
  return Bytes(tiff.begin(), tiff.end());
}

SourceMetadata HeifMetadata(const heif_image_handle* handle) {
  SourceMetadata metadata;
  for (heif_item_id id : BlocksOfType(handle, "Exif")) {
    const Bytes item = ReadBlock(handle, id);
    metadata.exif = ExifOfItem(item.data(), item.size());
    if (!metadata.exif.empty()) break;
  }
  for (heif_item_id id : BlocksOfType(handle, "mime")) {
    const char* type = heif_image_handle_get_metadata_content_type(handle, id);
    if (type == nullptr || std::string_view(type) != "application/rdf+xml") continue;
    Bytes xmp = ReadBlock(handle, id);
    // ReadBlock allows 4 bytes over the limit; XMP has no offset field to use them.
    if (xmp.size() > limits::kMaxMetadataBlockBytes) continue;
    metadata.xmp = std::move(xmp);
    if (!metadata.xmp.empty()) break;
  }
  return metadata;
}

}  // namespace gdiplus
