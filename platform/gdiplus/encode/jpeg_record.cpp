#include "platform/gdiplus/encode/jpeg_record.h"

#include <utility>

#include "platform/gdiplus/byte_order.h"
#include "platform/gdiplus/exif/exif_layout.h"
#include "platform/gdiplus/exif/exif_tags.h"

namespace gdiplus {
namespace {

constexpr int kApp1 = 0xE1;
constexpr int kApp13 = 0xED;
// A marker's length field counts itself.
constexpr std::size_t kMaxPayloadBytes = 0xFFFF - 2;
constexpr char kExifSignature[] = "Exif\0";  // with the terminator: "Exif\0\0"
constexpr char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";
constexpr char kPhotoshopSignature[] = "Photoshop 3.0";
constexpr char kResourceSignature[] = "8BIM";
constexpr std::uint16_t kIptcResource = 0x0404;

void Append(std::vector<std::uint8_t>& out, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  out.insert(out.end(), p, p + bytes);
}

void AddIfItFits(std::vector<JpegMarker>& markers, int code, std::vector<std::uint8_t> payload) {
  if (payload.size() <= kMaxPayloadBytes) markers.push_back({code, std::move(payload)});
}

// The block with the fields EXIF requires of a JPEG that a copy writes afresh: the chroma
// siting (centred, as libjpeg samples) and, where there is an EXIF directory, the order of the
// components (Y, Cb, Cr). Empty when the block does not hold together.
std::vector<std::uint8_t> WithJpegFields(std::span<const std::uint8_t> block) {
  const std::optional<exif::Structure> structure = exif::ReadStructure(block);
  if (!structure || !structure->Sound()) return {};
  exif::Layout layout(structure->bigEndian());
  for (exif::Ifd ifd : {exif::kIfd0, exif::kExifIfd, exif::kInteropIfd}) {
    for (const exif::Entry& entry : structure->directory(ifd).entries) {
      if (entry.outside || !layout.Put(ifd, entry)) return {};
    }
  }
  constexpr std::uint16_t kCentred = 1;
  if (!layout.PutShort(exif::kIfd0, exif::kTagYCbCrPositioning, kCentred)) return {};
  if (!layout.fields(exif::kExifIfd).empty()) {
    exif::Field order{exif::kTagComponentsConfiguration, exif::kTypeUndefined, 4, {1, 2, 3, 0}};
    if (!layout.Put(exif::kExifIfd, std::move(order))) return {};
  }
  return layout.Bytes();
}

}  // namespace

std::vector<JpegMarker> JpegRecordMarkers(const Carried& carried) {
  std::vector<JpegMarker> markers;
  const std::vector<std::uint8_t> exif = WithJpegFields(carried.exif);
  if (!exif.empty() && exif.size() <= kMaxPayloadBytes) {
    std::vector<std::uint8_t> payload;
    Append(payload, kExifSignature, sizeof kExifSignature);
    Append(payload, exif.data(), exif.size());
    AddIfItFits(markers, kApp1, std::move(payload));
  }
  if (!carried.xmp.empty() && carried.xmp.size() <= kMaxPayloadBytes) {
    std::vector<std::uint8_t> payload;
    Append(payload, kXmpSignature, sizeof kXmpSignature);
    Append(payload, carried.xmp.data(), carried.xmp.size());
    AddIfItFits(markers, kApp1, std::move(payload));
  }
  if (!carried.iptc.empty() && carried.iptc.size() <= kMaxPayloadBytes) {
    // One image resource: its signature and id, an empty name (a length byte padded to an
    // even size), the data's size, and the data padded to an even size.
    std::vector<std::uint8_t> payload;
    Append(payload, kPhotoshopSignature, sizeof kPhotoshopSignature);
    Append(payload, kResourceSignature, sizeof kResourceSignature - 1);
    std::uint8_t header[8] = {};
    header[0] = static_cast<std::uint8_t>(kIptcResource >> 8);
    header[1] = static_cast<std::uint8_t>(kIptcResource & 0xFF);
    PutU32BigEndian(header + 4, static_cast<std::uint32_t>(carried.iptc.size()));
    Append(payload, header, sizeof header);
    Append(payload, carried.iptc.data(), carried.iptc.size());
    if (carried.iptc.size() % 2 != 0) payload.push_back(0);
    AddIfItFits(markers, kApp13, std::move(payload));
  }
  return markers;
}

}  // namespace gdiplus
