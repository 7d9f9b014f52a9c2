/*
 * Finds the resolution by descending through nested boxes, `jp2h` then `res `, each search
 * confined to the range of the box around it. The candidate boxes inside are tried in order of
 * preference, and the first that parses is converted from grid points per metre to dots per inch.
 */
#include "platform/gdiplus/decode/jp2/jp2_res.h"

#include <cmath>
#include <cstdint>

#include "platform/gdiplus/byte_order.h"
#include "platform/gdiplus/decode/jp2/jp2_boxes.h"

namespace gdiplus {
namespace {

// VR_N, VR_D, HR_N, HR_D (16 bits each), then the signed decimal exponents VR_E and HR_E: grid
// points per metre, vertically and across, as N / D * 10^E.
constexpr std::uint64_t kResolutionBoxBytes = 10;

std::optional<Resolution> ReadResolutionBox(const SourceFile& file, const Jp2Box& box) {
  std::uint8_t b[kResolutionBoxBytes];
  // The exact size is checked before reading, so the read fits `b`.
  if (box.end - box.begin != kResolutionBoxBytes ||
      file.ReadAt(box.begin, b, sizeof b) != sizeof b) {
    return std::nullopt;
  }
  auto perMetre = [](std::uint16_t numerator, std::uint16_t denominator, std::uint8_t exponent) {
    // The exponent byte is signed, so 0xFE means 10^-2. A value of 11811 / 100 * 10^2 is 11811
    // points per metre, about 300 dpi.
    return static_cast<double>(numerator) / denominator *
           std::pow(10.0, static_cast<std::int8_t>(exponent));
  };
  const std::uint16_t vn = U16BigEndian(b);
  const std::uint16_t vd = U16BigEndian(b + 2);
  const std::uint16_t hn = U16BigEndian(b + 4);
  const std::uint16_t hd = U16BigEndian(b + 6);
  // Must precede the divisions in perMetre.
  if (vn == 0 || vd == 0 || hn == 0 || hd == 0) return std::nullopt;
  // The box stores vertical before horizontal, while the result takes horizontal first.
  return Resolution{DpiOrDefault(perMetre(hn, hd, b[9]) * kMetresPerInch),
                    DpiOrDefault(perMetre(vn, vd, b[8]) * kMetresPerInch)};
}

}  // namespace

std::optional<Resolution> ReadJp2Resolution(const SourceFile& file) {
  Jp2Box header;
  Jp2Box res;
  if (!FindJp2Box(file, 0, file.size(), "jp2h", header) ||
      !FindJp2Box(file, header.begin, header.end, "res ", res)) {
    return std::nullopt;
  }
  for (const char* type : {"resc", "resd"}) {
    Jp2Box box;
    if (FindJp2Box(file, res.begin, res.end, type, box)) {
      // A malformed `resc` does not end the search; `resd` still gets its turn.
      if (const auto resolution = ReadResolutionBox(file, box)) return resolution;
    }
  }
  return std::nullopt;
}

}  // namespace gdiplus
