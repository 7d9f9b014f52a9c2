#include "platform/gdiplus/metadata/iptc_for_copy.h"

#include <algorithm>

#include "platform/gdiplus/metadata/never_kept.h"

namespace gdiplus::metadata {
namespace {

constexpr std::uint8_t kTagMarker = 0x1C;
constexpr std::uint8_t kEnvelopeRecord = 1;
constexpr std::uint8_t kApplicationRecord = 2;
// A dataset header: the marker, record, dataset and a 16-bit length; with the top bit set,
// that length is instead the count (at most 4) of bytes that hold the real length.
constexpr std::size_t kHeaderBytes = 5;
constexpr std::size_t kMaxLengthBytes = 4;

bool Kept(std::uint8_t record, std::uint8_t dataset) {
  if (record == kEnvelopeRecord) return true;
  return record == kApplicationRecord && !IptcDatasetNeverKept(record, dataset);
}

}  // namespace

std::vector<std::uint8_t> IptcForCopy(Bytes iptc) {
  std::vector<std::uint8_t> kept;
  std::size_t at = 0;
  while (at < iptc.size()) {
    if (iptc[at] != kTagMarker) {
      // Photoshop pads its resources to an even length with zeros; anything else is damage.
      const bool padding =
          std::all_of(iptc.begin() + at, iptc.end(), [](std::uint8_t b) { return b == 0; });
      if (!padding) return {};
      break;
    }
    if (iptc.size() - at < kHeaderBytes) return {};
    const std::uint8_t record = iptc[at + 1];
    const std::uint8_t dataset = iptc[at + 2];
    std::size_t length = std::size_t{iptc[at + 3]} << 8 | iptc[at + 4];
    std::size_t header = kHeaderBytes;
    if (length & 0x8000) {
      const std::size_t lengthBytes = length & 0x7FFF;
      if (lengthBytes == 0 || lengthBytes > kMaxLengthBytes ||
          iptc.size() - at - kHeaderBytes < lengthBytes) {
        return {};
      }
      length = 0;
      for (std::size_t i = 0; i < lengthBytes; ++i) {
        length = length << 8 | iptc[at + kHeaderBytes + i];
      }
      header += lengthBytes;
    }
    if (iptc.size() - at - header < length) return {};
    if (Kept(record, dataset)) {
      kept.insert(kept.end(), iptc.begin() + at, iptc.begin() + at + header + length);
    }
    at += header + length;
  }
  return kept;
}

}  // namespace gdiplus::metadata
