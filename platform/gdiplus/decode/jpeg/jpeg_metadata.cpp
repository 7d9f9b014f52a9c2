/*
 * Walks libjpeg's saved marker list once, telling blocks apart by marker number and signature.
 * EXIF and XMP payloads are copied straight into the result, while Photoshop payloads gather in
 * one buffer that is parsed for IPTC after the walk.
 */
#include "platform/gdiplus/decode/jpeg/jpeg_metadata.h"

#include <cstring>
#include <vector>

#include "platform/gdiplus/decode/photoshop_resources.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

constexpr int kApp1 = JPEG_APP0 + 1;
constexpr char kExifSignature[] = "Exif\0";                       // with its terminator: "Exif\0\0"
constexpr char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";  // and its terminator
constexpr char kPhotoshopSignature[] = "Photoshop 3.0";           // likewise

bool Starts(const jpeg_marker_struct& m, const char* signature, std::size_t bytes) {
  return m.data_length >= bytes && std::memcmp(m.data, signature, bytes) == 0;
}

// Call only once Starts has matched the same byte count: the subtraction is unsigned and would
// wrap on a shorter marker. A 106-byte EXIF marker less its 6-byte signature gives 100 bytes.
std::vector<std::uint8_t> After(const jpeg_marker_struct& m, std::size_t bytes) {
  if (m.data_length - bytes > limits::kMaxMetadataBlockBytes) return {};
  return {m.data + bytes, m.data + m.data_length};
}

}  // namespace

SourceMetadata ReadJpegMetadata(const jpeg_decompress_struct& cinfo) {
  SourceMetadata metadata;
  std::vector<std::uint8_t> resources;
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
    // An empty field means none taken yet, so an oversized block, which After returns as empty,
    // leaves the place open for a later one.
    if (m->marker == kApp1 && metadata.exif.empty() &&
        Starts(*m, kExifSignature, sizeof kExifSignature)) {
      metadata.exif = After(*m, sizeof kExifSignature);
    } else if (m->marker == kApp1 && metadata.xmp.empty() &&
               Starts(*m, kXmpSignature, sizeof kXmpSignature)) {
      metadata.xmp = After(*m, sizeof kXmpSignature);
    } else if (m->marker == kJpegPhotoshopMarker &&
               Starts(*m, kPhotoshopSignature, sizeof kPhotoshopSignature) &&
               resources.size() < limits::kMaxMetadataBlockBytes) {
      // Joined without signatures, so a resource split between markers becomes contiguous again.
      resources.insert(resources.end(), m->data + sizeof kPhotoshopSignature,
                       m->data + m->data_length);
    }
  }
  metadata.iptc = IptcFromPhotoshopResources(resources);
  return metadata;
}

}  // namespace gdiplus
