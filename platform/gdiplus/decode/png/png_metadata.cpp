/*
 * Collects the EXIF, XMP and IPTC blocks from the chunks a libspng context has read. The standard
 * chunks are taken first, and raw profile texts then fill only blocks that are still empty, so the
 * order of the two steps decides which source wins. A block that is absent, too large or malformed
 * is left empty and no error is reported. The results are copies and do not depend on the
 * context's memory.
 */
#include "platform/gdiplus/decode/png/png_metadata.h"

#include <cctype>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "platform/gdiplus/decode/photoshop_resources.h"
#include "platform/gdiplus/decode/png/png_raw_profile.h"
#include "platform/gdiplus/exif/exif_structure.h"
#include "platform/gdiplus/exif/exif_tags.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

constexpr char kXmpKeyword[] = "XML:com.adobe.xmp";

std::vector<std::uint8_t> Block(const char* data, std::size_t length) {
  // An oversized block is dropped whole, not cut to the limit.
  if (data == nullptr || length == 0 || length > limits::kMaxMetadataBlockBytes) return {};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  return {bytes, bytes + length};
}

// Only name is lowered, so wanted must be given in lower case: "EXIF" matches "exif", but nothing
// matches "Exif".
bool Named(std::string_view name, std::string_view wanted) {
  if (name.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) != wanted[i]) return false;
  }
  return true;
}

// A "Raw profile type NAME" chunk's bytes into the block it is a second source of, where the
// standard chunks left that block empty.
void TakeRawProfile(std::string_view name, std::string_view text, SourceMetadata& metadata) {
  if (Named(name, "exif") || Named(name, "app1")) {
    if (!metadata.exif.empty()) return;
    // The limit is widened by the Exif header, which is stripped next and does not count towards
    // the block. Text that came without the header could use that extra room, hence the second
    // size check below.
    const std::vector<std::uint8_t> bytes =
        RawProfileBytes(text, limits::kMaxMetadataBlockBytes + sizeof exif::kExifHeader);
    const exif::Bytes tiff = exif::WithoutExifHeader(bytes);
    if (exif::StartsWithByteOrderMark(tiff) && tiff.size() <= limits::kMaxMetadataBlockBytes) {
      metadata.exif.assign(tiff.begin(), tiff.end());
    }
  } else if (Named(name, "xmp")) {
    if (metadata.xmp.empty()) metadata.xmp = RawProfileBytes(text, limits::kMaxMetadataBlockBytes);
  } else if (Named(name, "iptc") || Named(name, "8bim")) {
    if (!metadata.iptc.empty()) return;
    std::vector<std::uint8_t> bytes = RawProfileBytes(text, limits::kMaxMetadataBlockBytes);
    // ImageMagick keeps IPTC as the datasets themselves or inside Photoshop's resources.
    constexpr std::string_view kPhotoshop("Photoshop 3.0\0", 14);
    std::span<const std::uint8_t> resources(bytes);
    // The 14 bytes compared are the 13 characters and the zero that ends them; an explicit length
    // keeps that zero in the view.
    if (resources.size() >= kPhotoshop.size() &&
        std::memcmp(resources.data(), kPhotoshop.data(), kPhotoshop.size()) == 0) {
      resources = resources.subspan(kPhotoshop.size());
    }
    if (resources.size() >= 4 && std::memcmp(resources.data(), "8BIM", 4) == 0) {
      metadata.iptc = IptcFromPhotoshopResources(resources);
    } else if (!bytes.empty() && bytes[0] == 0x1C) {
      // Bare datasets are known by their first byte, 0x1C. The test looks at the unstripped bytes,
      // so a Photoshop header with no 8BIM behind it leaves the block empty.
      metadata.iptc = std::move(bytes);
    }
  }
}

}  // namespace

SourceMetadata ReadPngMetadata(spng_ctx* ctx) {
  SourceMetadata metadata;
  // libspng only hands out an eXIf that starts with a TIFF byte-order mark.
  spng_exif exif{};
  if (spng_get_exif(ctx, &exif) == 0) metadata.exif = Block(exif.data, exif.length);

  std::uint32_t count = 0;
  // The null pointer asks for the count alone; the second call fills an array of that size. If
  // either fails, the EXIF found so far is still returned.
  if (spng_get_text(ctx, nullptr, &count) != 0 || count == 0) return metadata;
  std::vector<spng_text> texts(count);
  if (spng_get_text(ctx, texts.data(), &count) != 0) return metadata;
  for (const spng_text& text : texts) {
    if (text.type == SPNG_ITXT && std::strcmp(text.keyword, kXmpKeyword) == 0) {
      metadata.xmp = Block(text.text, text.length);
      // The first matching chunk settles it, even if Block turned it down; xmp is then empty and a
      // raw profile may fill it.
      break;
    }
  }
  // A separate pass, because a raw profile may stand before the XMP chunk in the file and would
  // otherwise be taken first.
  for (const spng_text& text : texts) {
    const std::string_view keyword(text.keyword);
    if (text.text == nullptr || keyword.rfind(kRawProfileKeyword, 0) != 0) continue;
    TakeRawProfile(keyword.substr(kRawProfileKeyword.size()),
                   std::string_view(text.text, text.length), metadata);
  }
  return metadata;
}

}  // namespace gdiplus
