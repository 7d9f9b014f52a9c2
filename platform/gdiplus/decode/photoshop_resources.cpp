#include "platform/gdiplus/decode/photoshop_resources.h"

#include <cstring>

#include "platform/gdiplus/byte_order.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

constexpr std::uint8_t kSignature[] = {'8', 'B', 'I', 'M'};
constexpr std::uint16_t kIptcResource = 0x0404;

}  // namespace

std::vector<std::uint8_t> IptcFromPhotoshopResources(std::span<const std::uint8_t> resources) {
  std::vector<std::uint8_t> iptc;
  std::size_t at = 0;
  const std::size_t size = resources.size();
  const std::uint8_t* data = resources.data();
  // The signature, the id, the name's length byte.
  while (size - at >= 7 && std::memcmp(data + at, kSignature, sizeof kSignature) == 0) {
    const std::uint16_t id = static_cast<std::uint16_t>(data[at + 4] << 8 | data[at + 5]);
    // The name: its length byte and its text, padded to an even size.
    std::size_t name = 1 + std::size_t{data[at + 6]};
    name += name % 2;
    at += 6;
    // A run that breaks keeps the blocks before the break.
    if (size - at < name || size - at - name < 4) return iptc;
    at += name;
    const std::uint32_t bytes = U32BigEndian(data + at);
    at += 4;
    if (size - at < bytes) return iptc;
    if (id == kIptcResource) {
      if (limits::kMaxMetadataBlockBytes - iptc.size() < bytes) return iptc;
      // IIM is a flat run of datasets, so a second block simply continues the first.
      iptc.insert(iptc.end(), data + at, data + at + bytes);
    }
    at += bytes;
    if (bytes % 2 != 0 && at < size) ++at;
  }
  return iptc;
}

}  // namespace gdiplus
