/*
 * Serialises a profile in two passes, one for the size and one for the data, then overwrites the
 * header's date with a constant.
 */
#include "platform/gdiplus/colour/profile_bytes.h"

#include <array>

namespace gdiplus::colour {
namespace {

// The header's creation date and time (ICC.1, 7.2.8): six big-endian 16-bit numbers at 24.
constexpr std::size_t kDateOffset = 24;
constexpr std::array<std::uint16_t, 6> kFixedDate = {2026, 1, 1, 0, 0, 0};

}  // namespace

std::vector<std::uint8_t> ProfileBytes(cmsHPROFILE profile) {
  cmsUInt32Number bytes = 0;
  if (!cmsSaveProfileToMem(profile, nullptr, &bytes) || bytes == 0) return {};
  std::vector<std::uint8_t> icc(bytes);
  if (!cmsSaveProfileToMem(profile, icc.data(), &bytes)) return {};
  icc.resize(bytes);
  // The date ends at 24 + 12 = 36, so shorter output is refused before it is patched.
  if (icc.size() < kDateOffset + 2 * kFixedDate.size()) return {};
  for (std::size_t i = 0; i < kFixedDate.size(); ++i) {
    // High byte first: the month, 1, becomes 0 and 1 at offsets 26 and 27.
    icc[kDateOffset + 2 * i] = static_cast<std::uint8_t>(kFixedDate[i] >> 8);
    icc[kDateOffset + 2 * i + 1] = static_cast<std::uint8_t>(kFixedDate[i]);
  }
  return icc;
}

}  // namespace gdiplus::colour
