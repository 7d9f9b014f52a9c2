#include "platform/gdiplus/decode/tiff/tiff_icc.h"

#include "platform/gdiplus/limits.h"

namespace gdiplus {

EmbeddedProfile ReadTiffProfile(TIFF* tif) {
  std::uint16_t photometric = 0;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return {};
  const bool grey = photometric == PHOTOMETRIC_MINISBLACK;
  if (!grey && photometric != PHOTOMETRIC_RGB && photometric != PHOTOMETRIC_YCBCR &&
      photometric != PHOTOMETRIC_PALETTE) {
    return {};
  }
  std::uint32_t bytes = 0;
  const void* data = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_ICCPROFILE, &bytes, &data) || data == nullptr || bytes == 0 ||
      bytes > limits::kMaxIccProfileBytes) {
    return {};
  }
  const auto* begin = static_cast<const std::uint8_t*>(data);
  return {{begin, begin + bytes}, grey};
}

}  // namespace gdiplus
