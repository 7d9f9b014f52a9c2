#include "platform/gdiplus/decode/heif/heif_colour.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

#include "platform/gdiplus/colour/built_profile.h"
#include "platform/gdiplus/colour/hdr_profile.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

using colour::TransferCurve;

struct NclxFreer {
  void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};

// H.273's HDR curves, built as tables (colour/hdr_profile.h).
constexpr int kPq = 16;
constexpr int kHlg = 18;

// The curves H.273 names that a parametric ICC curve can state; nothing for the rest (the
// HDR ones, tabulated instead; the logarithmic ones, shown as sRGB).
std::optional<TransferCurve> CurveOf(int code) {
  switch (code) {
    case 1:   // BT.709
    case 6:   // BT.601
    case 14:  // BT.2020 10-bit
    case 15:  // BT.2020 12-bit
      return colour::Bt709Curve();
    case 4:  // BT.470 System M
      return colour::GammaCurve(2.2);
    case 5:  // BT.470 System B, G
      return colour::GammaCurve(2.8);
    case 8:  // linear
      return colour::GammaCurve(1.0);
    default:
      return std::nullopt;  // sRGB (13), unspecified (2) and what we cannot describe
  }
}

// BT.709's (sRGB's), or unspecified.
bool SrgbPrimaries(int code) { return code == 1 || code == 2; }

}  // namespace

bool IsGreyProfile(const std::vector<std::uint8_t>& icc) {
  // The header's data colour space, at byte 16.
  return icc.size() >= 20 && icc[16] == 'G' && icc[17] == 'R' && icc[18] == 'A' && icc[19] == 'Y';
}

std::vector<std::uint8_t> ProfileOfCicp(const CicpColour& cicp) {
  const std::optional<TransferCurve> curve = CurveOf(cicp.transfer);
  const bool hdr = cicp.transfer == kPq || cicp.transfer == kHlg;
  if (SrgbPrimaries(cicp.primaries) && !curve && !hdr) return {};
  colour::RgbPrimaries primaries = colour::Bt709Primaries();
  if (!SrgbPrimaries(cicp.primaries)) {
    const float* xy = cicp.xy;
    primaries = {{xy[0], xy[1]}, {xy[2], xy[3]}, {xy[4], xy[5]}, {xy[6], xy[7]}};
  }
  if (hdr) {
    return colour::BuildHdrRgbProfile(
        primaries, cicp.transfer == kPq ? colour::HdrCurve::kPq : colour::HdrCurve::kHlg,
        "nclx colour description");
  }
  return colour::BuildRgbProfile(primaries, curve.value_or(colour::SrgbCurve()),
                                 "nclx colour description");
}

EmbeddedProfile HeifProfile(const heif_image_handle* handle) {
  EmbeddedProfile profile;
  const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
  if (size > 0) {
    if (size > limits::kMaxIccProfileBytes) return profile;
    profile.icc.resize(size);
    if (heif_image_handle_get_raw_color_profile(handle, profile.icc.data()).code != heif_error_Ok) {
      profile.icc.clear();
    }
    profile.greyPixels = IsGreyProfile(profile.icc);
    return profile;
  }
  heif_color_profile_nclx* raw = nullptr;
  const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &raw);
  // Owned even when libheif reports an error: it hands over what it allocated for a code
  // point it does not know.
  const std::unique_ptr<heif_color_profile_nclx, NclxFreer> nclx(raw);
  if (error.code != heif_error_Ok || !nclx) return profile;
  CicpColour cicp;
  cicp.primaries = nclx->color_primaries;
  cicp.transfer = nclx->transfer_characteristics;
  const float xy[8] = {nclx->color_primary_red_x,   nclx->color_primary_red_y,
                       nclx->color_primary_green_x, nclx->color_primary_green_y,
                       nclx->color_primary_blue_x,  nclx->color_primary_blue_y,
                       nclx->color_primary_white_x, nclx->color_primary_white_y};
  std::copy(std::begin(xy), std::end(xy), cicp.xy);
  profile.icc = ProfileOfCicp(cicp);
  return profile;
}

}  // namespace gdiplus
