#include "platform/gdiplus/decode/png/png_metadata.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

constexpr char kXmpKeyword[] = "XML:com.adobe.xmp";

std::vector<std::uint8_t> Block(const char* data, std::size_t length) {
  if (data == nullptr || length == 0 || length > limits::kMaxMetadataBlockBytes) return {};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  return {bytes, bytes + length};
}

}  // namespace

SourceMetadata ReadPngMetadata(spng_ctx* ctx) {
  SourceMetadata metadata;
  // libspng only hands out an eXIf that starts with a TIFF byte-order mark.
  spng_exif exif{};
  if (spng_get_exif(ctx, &exif) == 0) metadata.exif = Block(exif.data, exif.length);

  std::uint32_t count = 0;
  if (spng_get_text(ctx, nullptr, &count) != 0 || count == 0) return metadata;
  std::vector<spng_text> texts(count);
  if (spng_get_text(ctx, texts.data(), &count) != 0) return metadata;
  for (const spng_text& text : texts) {
    if (text.type == SPNG_ITXT && std::strcmp(text.keyword, kXmpKeyword) == 0) {
      metadata.xmp = Block(text.text, text.length);
      break;
    }
  }
  return metadata;
}

}  // namespace gdiplus
