/*
 * Copies a TIFF directory's ICC bytes out through libtiff, once its photometric and layout tags
 * pass a gate. The two readers accept different photometrics, so at most one of them yields a
 * profile for a given directory.
 */
#include "platform/gdiplus/decode/tiff/tiff_icc.h"

#include "platform/gdiplus/limits.h"

namespace gdiplus {

namespace {

std::vector<std::uint8_t> IccTag(TIFF* tif) {
  std::uint32_t bytes = 0;
  const void* data = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_ICCPROFILE, &bytes, &data) || data == nullptr || bytes == 0 ||
      bytes > limits::kMaxIccProfileBytes) {
    return {};
  }
  const auto* begin = static_cast<const std::uint8_t*>(data);
  // libtiff owns the buffer behind data, so the bytes are copied.
  return {begin, begin + bytes};
}

}  // namespace

std::vector<std::uint8_t> ReadTiffCmykProfile(TIFF* tif) {
  std::uint16_t photometric = 0, inkSet = 0, samples = 0, bits = 0, planar = 0, format = 0;
  // A missing photometric tag fails; the Defaulted calls let a directory that omits the ink set
  // pass as CMYK.
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) ||
      photometric != PHOTOMETRIC_SEPARATED ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet) || inkSet != INKSET_CMYK ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples) || samples != 4 ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits) || bits != 8 ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar) || planar != PLANARCONFIG_CONTIG ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format) || format != SAMPLEFORMAT_UINT) {
    return {};
  }
  return IccTag(tif);
}

EmbeddedProfile ReadTiffProfile(TIFF* tif) {
  std::uint16_t photometric = 0;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return {};
  // Min-is-white does not count as grey and gets the empty result below.
  const bool grey = photometric == PHOTOMETRIC_MINISBLACK;
  if (!grey && photometric != PHOTOMETRIC_RGB && photometric != PHOTOMETRIC_YCBCR &&
      photometric != PHOTOMETRIC_PALETTE) {
    return {};
  }
  return {IccTag(tif), grey};
}

}  // namespace gdiplus
