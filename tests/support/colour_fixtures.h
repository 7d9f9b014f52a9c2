// Pictures of flat colour patches with an embedded ICC profile, and the colours a
// colour-managed viewer shows for a file: its pixels through its embedded profile (sRGB when it
// has none) into CIELAB, perceptual intent. Used by the colour tests and by
// bench/colour_fidelity.cpp, which measures copies made by any build.
#pragma once

// clang-format off
#include <cstddef>  // jpeglib.h needs size_t and FILE declared before it
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <lcms2.h>
#include <spng.h>
#include <tiffio.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdiplus/decode/decoder.h"
#include "tests/support/whole_image_decode.h"

namespace colour_fixtures {

using Bytes = std::vector<std::uint8_t>;
using Patch = std::array<std::uint8_t, 4>;  // RGB, grey (first value) or CMYK ink (255 = full)

enum class Space { kRgb, kGrey, kCmyk };

// ---- profiles -------------------------------------------------------------------------------

inline Bytes SaveProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  Bytes bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

inline Bytes RgbProfile(cmsCIExyYTRIPLE primaries, cmsToneCurve* curve) {
  cmsCIExyY d65{0.3127, 0.3290, 1.0};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  Bytes bytes = SaveProfile(cmsCreateRGBProfile(&d65, &primaries, curves));
  cmsFreeToneCurve(curve);
  return bytes;
}

// Display P3: the DCI-P3 primaries, D65, the sRGB tone curve; what phones write.
inline Bytes DisplayP3() {
  const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return RgbProfile({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}},
                    cmsBuildParametricToneCurve(nullptr, 4, srgbCurve));
}

// Adobe RGB (1998): wider greens, gamma 563/256.
inline Bytes AdobeRgb() {
  return RgbProfile({{0.640, 0.330, 1}, {0.210, 0.710, 1}, {0.150, 0.060, 1}},
                    cmsBuildGamma(nullptr, 563.0 / 256.0));
}

// Grey with a gamma of 1.8, as older Mac software wrote it: far enough from sRGB's curve that a
// viewer ignoring it shows other greys.
inline Bytes Grey18() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
  Bytes bytes = SaveProfile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
  cmsFreeToneCurve(curve);
  return bytes;
}

// Ghostscript's default CMYK output profile (Debian's libgs-common), a real LUT profile.
inline const char* kCmykProfilePath = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// ---- the picture ----------------------------------------------------------------------------

inline constexpr std::uint32_t kPatchSide = 32;
inline constexpr std::uint32_t kColumns = 4;

// Colours a photograph has (skin, sky, foliage and the like), all of them inside sRGB also when
// read as Display P3 or Adobe RGB, so that a copy converted to sRGB can show them exactly.
inline const std::vector<Patch>& RgbPatches() {
  static const std::vector<Patch> patches = {
      {115, 82, 68, 0},   {194, 150, 130, 0}, {98, 122, 157, 0}, {87, 108, 67, 0},
      {133, 128, 177, 0}, {120, 170, 160, 0}, {200, 126, 60, 0}, {80, 91, 150, 0},
      {180, 90, 99, 0},   {94, 60, 108, 0},   {157, 170, 84, 0}, {210, 163, 66, 0},
      {240, 240, 235, 0}, {160, 160, 160, 0}, {60, 62, 64, 0},   {20, 20, 20, 0}};
  return patches;
}

inline const std::vector<Patch>& GreyPatches() {
  static const std::vector<Patch> patches = {
      {0, 0, 0, 0},   {16, 0, 0, 0},  {32, 0, 0, 0},  {48, 0, 0, 0},
      {64, 0, 0, 0},  {80, 0, 0, 0},  {96, 0, 0, 0},  {112, 0, 0, 0},
      {128, 0, 0, 0}, {144, 0, 0, 0}, {160, 0, 0, 0}, {176, 0, 0, 0},
      {192, 0, 0, 0}, {208, 0, 0, 0}, {224, 0, 0, 0}, {255, 0, 0, 0}};
  return patches;
}

// Ink percentages of a print: tints, skin, greys with black, nothing at the gamut's edge.
inline const std::vector<Patch>& CmykPatches() {
  static const std::vector<Patch> patches = {
      {0, 0, 0, 0},       {51, 0, 0, 0},     {0, 51, 0, 0},    {0, 0, 51, 0},
      {0, 0, 0, 128},     {38, 89, 102, 13}, {115, 38, 13, 0}, {64, 13, 128, 26},
      {13, 115, 64, 0},   {89, 64, 38, 51},  {26, 51, 89, 0},  {0, 26, 51, 77},
      {102, 102, 102, 0}, {51, 13, 0, 26},   {13, 26, 38, 0},  {0, 0, 0, 204}};
  return patches;
}

inline const std::vector<Patch>& PatchesOf(Space space) {
  return space == Space::kRgb    ? RgbPatches()
         : space == Space::kGrey ? GreyPatches()
                                 : CmykPatches();
}

inline int Channels(Space space) {
  return space == Space::kRgb ? 3 : space == Space::kGrey ? 1 : 4;
}

// The stored samples, row by row, `Channels` a pixel, patches in a grid of kColumns.
struct Picture {
  Space space = Space::kRgb;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes samples;
};

inline Picture PatchPicture(Space space) {
  const std::vector<Patch>& patches = PatchesOf(space);
  Picture picture{
      space,
      kColumns * kPatchSide,
      static_cast<std::uint32_t>((patches.size() + kColumns - 1) / kColumns) * kPatchSide,
      {}};
  const int channels = Channels(space);
  picture.samples.resize(std::size_t{picture.width} * picture.height * channels);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const Patch& patch = patches[(y / kPatchSide) * kColumns + x / kPatchSide];
      std::memcpy(&picture.samples[(std::size_t{y} * picture.width + x) * channels], patch.data(),
                  channels);
    }
  }
  return picture;
}

// ---- writers --------------------------------------------------------------------------------

// Quality 100 without subsampling, so that the source's pixels are its patches' values. CMYK is
// written inverted with Adobe's marker, as Photoshop writes it.
inline void WriteJpegWithExif(const std::string& path, const Picture& picture, const Bytes& icc,
                              const Bytes& exif) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = picture.width;
  cinfo.image_height = picture.height;
  cinfo.input_components = Channels(picture.space);
  cinfo.in_color_space = picture.space == Space::kRgb    ? JCS_RGB
                         : picture.space == Space::kGrey ? JCS_GRAYSCALE
                                                         : JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  if (!exif.empty()) {
    Bytes app1 = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), exif.begin(), exif.end());
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
  }
  if (!icc.empty()) jpeg_write_icc_profile(&cinfo, icc.data(), static_cast<unsigned>(icc.size()));
  const std::size_t rowBytes = std::size_t{picture.width} * cinfo.input_components;
  Bytes row(rowBytes);
  while (cinfo.next_scanline < cinfo.image_height) {
    std::memcpy(row.data(), &picture.samples[cinfo.next_scanline * rowBytes], rowBytes);
    if (picture.space == Space::kCmyk) {
      for (std::uint8_t& v : row) v = static_cast<std::uint8_t>(255 - v);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(file);
}

inline void WriteJpeg(const std::string& path, const Picture& picture, const Bytes& icc) {
  WriteJpegWithExif(path, picture, icc, {});
}

// What a PNG may say of its colours instead of a profile: gAMA (the encoding exponent times
// 100000) and cHRM.
struct PngColourChunks {
  std::uint32_t gama = 0;  // 0: none
  std::optional<spng_chrm> chrm;
};

inline void WritePngWithChunks(const std::string& path, const Picture& picture, const Bytes& icc,
                               const PngColourChunks& chunks) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = picture.width;
  ihdr.height = picture.height;
  ihdr.bit_depth = 8;
  ihdr.color_type =
      picture.space == Space::kGrey ? SPNG_COLOR_TYPE_GRAYSCALE : SPNG_COLOR_TYPE_TRUECOLOR;
  spng_set_ihdr(ctx, &ihdr);
  if (!icc.empty()) {
    spng_iccp iccp{};
    std::strcpy(iccp.profile_name, "fixture");
    iccp.profile_len = icc.size();
    iccp.profile = const_cast<char*>(reinterpret_cast<const char*>(icc.data()));
    spng_set_iccp(ctx, &iccp);
  }
  if (chunks.gama != 0) spng_set_gama_int(ctx, chunks.gama);
  if (chunks.chrm) {
    spng_chrm chrm = *chunks.chrm;
    spng_set_chrm(ctx, &chrm);
  }
  Bytes samples = picture.samples;
  spng_encode_image(ctx, samples.data(), samples.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  std::size_t size = 0;
  int error = 0;
  auto* png = static_cast<std::uint8_t*>(spng_get_png_buffer(ctx, &size, &error));
  if (png != nullptr) WriteFile(path, Bytes(png, png + size));
  std::free(png);
  spng_ctx_free(ctx);
}

inline void WritePng(const std::string& path, const Picture& picture, const Bytes& icc) {
  WritePngWithChunks(path, picture, icc, {});
}

// The two directories that mark a photo as Adobe RGB the way cameras do without a profile: the
// EXIF IFD (ColorSpace 0xFFFF) at `base` and the interoperability IFD it points to (index
// "R03"), little-endian, offsets counted from the TIFF structure's start.
inline Bytes CameraAdobeRgbIfds(std::uint32_t base, const char* interopIndex) {
  Bytes b;
  auto u16 = [&b](unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto u32 = [&](unsigned v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  auto entry = [&](unsigned tag, unsigned type, unsigned count, unsigned value) {
    u16(tag);
    u16(type);
    u32(count);
    u32(value);
  };
  const std::uint32_t interop = base + 2 + 2 * 12 + 4;
  u16(2);
  entry(0xA001, 3, 1, 0xFFFF);
  entry(0xA005, 4, 1, interop);
  u32(0);
  std::uint32_t index = 0;
  std::memcpy(&index, interopIndex, 4);  // four ASCII bytes, in the entry itself
  u16(1);
  entry(0x0001, 2, 4, index);
  u32(0);
  return b;
}

// An EXIF block (the TIFF structure) whose IFD0 points to CameraAdobeRgbIfds.
inline Bytes CameraAdobeRgbExif(const char* interopIndex = "R03") {
  // Header, then IFD0 at 8 with its one entry and next-IFD offset: the EXIF IFD follows at 26.
  Bytes b = {'I', 'I', 42, 0, 8, 0,  0, 0, 1, 0, 0x69, 0x87, 4,
             0,   1,   0,  0, 0, 26, 0, 0, 0, 0, 0,    0,    0};
  const Bytes ifds = CameraAdobeRgbIfds(26, interopIndex);
  b.insert(b.end(), ifds.begin(), ifds.end());
  return b;
}

inline void WriteTiffWithExifIfd(const std::string& path, const Picture& picture, const Bytes& icc,
                                 std::uint64_t exifIfd);

// An RGB TIFF without a profile whose EXIF IFD marks it as Adobe RGB: libtiff writes the picture
// pointing at the end of the file, where the two directories are then appended.
inline void WriteCameraAdobeRgbTiff(const std::string& path, const Picture& picture) {
  // Written twice: the second time pointing past the end of the first, which is as long.
  WriteTiffWithExifIfd(path, picture, {}, 1);
  const auto end = static_cast<std::uint32_t>(ReadFile(path).size() + 1) & ~1u;  // word aligned
  WriteTiffWithExifIfd(path, picture, {}, end);
  Bytes file = ReadFile(path);
  file.resize(end, 0);
  const Bytes ifds = CameraAdobeRgbIfds(end, "R03");
  file.insert(file.end(), ifds.begin(), ifds.end());
  WriteFile(path, file);
}

// `exifIfd`: where the EXIF directory will be (the caller appends it), 0 for none.
inline void WriteTiffWithExifIfd(const std::string& path, const Picture& picture, const Bytes& icc,
                                 std::uint64_t exifIfd) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (tif == nullptr) return;
  const int channels = Channels(picture.space);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, picture.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, picture.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
               picture.space == Space::kGrey   ? PHOTOMETRIC_MINISBLACK
               : picture.space == Space::kCmyk ? PHOTOMETRIC_SEPARATED
                                               : PHOTOMETRIC_RGB);
  if (picture.space == Space::kCmyk) TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
  if (exifIfd != 0) TIFFSetField(tif, TIFFTAG_EXIFIFD, exifIfd);
  if (!icc.empty())
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(icc.size()), icc.data());
  const std::size_t rowBytes = std::size_t{picture.width} * channels;
  Bytes row(rowBytes);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    std::memcpy(row.data(), &picture.samples[y * rowBytes], rowBytes);
    TIFFWriteScanline(tif, row.data(), y, 0);
  }
  TIFFClose(tif);
}

inline void WriteTiff(const std::string& path, const Picture& picture, const Bytes& icc) {
  WriteTiffWithExifIfd(path, picture, icc, 0);
}

// A BMP with a V5 header: 24-bit bottom-up rows, then the profile (PROFILE_EMBEDDED).
inline void WriteBmpV5(const std::string& path, const Picture& picture, const Bytes& icc) {
  const std::uint32_t rowBytes = (picture.width * 3 + 3) & ~3u;
  const std::uint32_t pixelOffset = 14 + 124;
  const std::uint32_t profileOffset = pixelOffset + rowBytes * picture.height;
  Bytes file(profileOffset + icc.size(), 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, pixelOffset);
  put32(14, 124);
  put32(18, picture.width);
  put32(22, picture.height);
  file[26] = 1;   // planes
  file[28] = 24;  // bits
  put32(14 + 56, icc.empty() ? 0x73524742 /* 'sRGB' */ : 0x4D424544 /* 'MBED' */);
  put32(14 + 108, 4);  // LCS_GM_IMAGES
  put32(14 + 112, profileOffset - 14);
  put32(14 + 116, static_cast<std::uint32_t>(icc.size()));
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    std::uint8_t* out = &file[pixelOffset + (picture.height - 1 - y) * rowBytes];
    const std::uint8_t* in = &picture.samples[std::size_t{y} * picture.width * 3];
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      out[x * 3] = in[x * 3 + 2];
      out[x * 3 + 1] = in[x * 3 + 1];
      out[x * 3 + 2] = in[x * 3];
    }
  }
  std::copy(icc.begin(), icc.end(), file.begin() + profileOffset);
  WriteFile(path, file);
}

// ---- what a viewer shows ----------------------------------------------------------------------

using Lab = std::array<double, 3>;

// The profile a viewer finds in the file, read by the format's own library; empty for none.
inline Bytes EmbeddedProfileOf(const std::string& path) {
  const Bytes file = ReadFile(path);
  if (file.size() > 3 && file[0] == 0xFF && file[1] == 0xD8) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    JOCTET* data = nullptr;
    unsigned int size = 0;
    Bytes icc;
    if (jpeg_read_icc_profile(&cinfo, &data, &size)) icc.assign(data, data + size);
    std::free(data);
    jpeg_destroy_decompress(&cinfo);
    return icc;
  }
  if (file.size() > 8 && file[0] == 0x89 && file[1] == 'P') {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, file.data(), file.size());
    spng_iccp iccp{};
    Bytes icc;
    if (spng_get_iccp(ctx, &iccp) == 0) {
      const auto* data = reinterpret_cast<const std::uint8_t*>(iccp.profile);
      icc.assign(data, data + iccp.profile_len);
    }
    spng_ctx_free(ctx);
    return icc;
  }
  if (file.size() > 4 && (file[0] == 'I' || file[0] == 'M')) {
    Bytes icc;
    if (TIFF* tif = TIFFOpen(path.c_str(), "r")) {
      std::uint32_t size = 0;
      void* data = nullptr;
      if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &size, &data)) {
        icc.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      }
      TIFFClose(tif);
    }
    return icc;
  }
  return {};  // GIF and our BMP hold none
}

// Samples through the profile (sRGB when empty) into Lab D50, perceptual intent.
inline std::vector<Lab> ToLab(const Bytes& icc, Space space, const Bytes& samples, std::size_t n) {
  cmsHPROFILE source =
      icc.empty() ? cmsCreate_sRGBProfile()
                  : cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  const cmsUInt32Number format = space == Space::kRgb    ? TYPE_RGB_8
                                 : space == Space::kGrey ? TYPE_GRAY_8
                                                         : TYPE_CMYK_8;
  cmsHTRANSFORM transform =
      cmsCreateTransform(source, format, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
  std::vector<Lab> out(n);
  if (transform != nullptr) {
    std::vector<cmsCIELab> values(n);
    cmsDoTransform(transform, samples.data(), values.data(), static_cast<cmsUInt32Number>(n));
    for (std::size_t i = 0; i < n; ++i) out[i] = {values[i].L, values[i].a, values[i].b};
    cmsDeleteTransform(transform);
  }
  cmsCloseProfile(lab);
  if (source != nullptr) cmsCloseProfile(source);
  return out;
}

// The source's patches as a viewer shows them: their values through the source's profile.
inline std::vector<Lab> SourceColours(Space space, const Bytes& icc) {
  const std::vector<Patch>& patches = PatchesOf(space);
  Bytes samples;
  for (const Patch& p : patches)
    samples.insert(samples.end(), p.begin(), p.begin() + Channels(space));
  return ToLab(icc, space, samples, patches.size());
}

// A copy's patches as a viewer shows them: the mean of each patch's middle half (away from the
// scaler's blending and JPEG's blocks at the edges) through the copy's own profile.
inline std::vector<Lab> CopyColours(const std::string& path, std::size_t patchCount) {
  std::unique_ptr<gdiplus::Decoder> decoder;
  gdiplus::RgbImage image;
  if (gdiplus::OpenDecoder(path, decoder) != Ok ||
      test_support::DecodeWhole(*decoder, image, decoder->info().width, decoder->info().height) !=
          Ok) {
    return {};
  }
  const std::size_t rows = (patchCount + kColumns - 1) / kColumns;
  const double across = static_cast<double>(image.width) / kColumns;
  const double down = static_cast<double>(image.height) / static_cast<double>(rows);
  Bytes samples;
  for (std::size_t i = 0; i < patchCount; ++i) {
    const double x0 = static_cast<double>(i % kColumns) * across;
    const double y0 = static_cast<double>(i / kColumns) * down;
    std::array<double, 3> sum{};
    int count = 0;
    for (auto y = static_cast<std::uint32_t>(y0 + down / 4); y < y0 + down * 3 / 4; ++y) {
      for (auto x = static_cast<std::uint32_t>(x0 + across / 4); x < x0 + across * 3 / 4; ++x) {
        for (int c = 0; c < 3; ++c) sum[c] += image.row(y)[x * 3 + c];
        ++count;
      }
    }
    for (int c = 0; c < 3; ++c)
      samples.push_back(static_cast<std::uint8_t>(std::lround(sum[c] / count)));
  }
  return ToLab(EmbeddedProfileOf(path), Space::kRgb, samples, patchCount);
}

struct ColourError {
  double mean = 0;
  double worst = 0;
};

// CIE76: the distance in Lab.
inline ColourError DeltaE76(const std::vector<Lab>& want, const std::vector<Lab>& got) {
  ColourError error;
  if (want.size() != got.size() || want.empty()) return {1e9, 1e9};
  for (std::size_t i = 0; i < want.size(); ++i) {
    const double d =
        std::hypot(want[i][0] - got[i][0], want[i][1] - got[i][1], want[i][2] - got[i][2]);
    error.mean += d / static_cast<double>(want.size());
    error.worst = std::max(error.worst, d);
  }
  return error;
}

}  // namespace colour_fixtures
