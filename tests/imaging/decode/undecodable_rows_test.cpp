// A file whose header reads but of which not one row can be decoded loads, and yet gets no
// "resized" copy: a white or grey stand-in for a picture that never decoded would pass itself
// off as a result. Only rows a decoder really got from the file count.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "imaging/image_resize.h"
#include "imaging/imaging_library.h"
#include "resize/output_plan.h"
#include "tests/imaging/fixtures/decode_fixtures.h"
#include "tests/imaging/fixtures/gdiplus_test_support.h"

namespace {

using namespace decode_test;

// Takes its own copy, so the caller's file stays whole. A size beyond the end would pad with zeros
// instead of cutting.
Bytes Cut(Bytes file, std::size_t size) {
  file.resize(size);
  return file;
}

// Gives the offset of the first match. The bytes are compared as unsigned, since a signed char
// 0xFF would be -1 and never equal 255.
std::size_t Find(const Bytes& file, const std::string& text) {
  for (std::size_t i = 0; i + text.size() <= file.size(); ++i) {
    if (std::equal(text.begin(), text.end(), file.begin() + static_cast<std::ptrdiff_t>(i),
                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
      return i;
    }
  }
  // The test is marked failed but goes on with offset 0, as a function returning a value cannot
  // use a fatal assertion.
  ADD_FAILURE() << "no " << text << " in the file";
  return 0;
}

// A TIFF with a valid directory and a strip of garbage where the compressed pixels should be.
std::string TiffWithGarbageStrip(const TempDir& dir, const std::string& name,
                                 std::uint16_t compression, std::uint16_t bits,
                                 std::uint16_t samples, std::uint16_t photometric) {
  const std::string path = dir.Path(name);
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  EXPECT_NE(tif, nullptr);
  // TIFFSetField is variadic and converts nothing, so the 32-bit tags are given unsigned values.
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 64u);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 16u);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  // As many rows as the image has, so strip 0 is the whole picture and no row lies outside the
  // garbage.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16u);
  std::vector<std::uint8_t> garbage(200);
  // A fixed sequence, 7, 158, 53 and so on modulo 256, so each run sees the same damage.
  for (std::size_t i = 0; i < garbage.size(); ++i)
    garbage[i] = static_cast<std::uint8_t>(i * 151 + 7);
  // The raw call bypasses the codec: the bytes are stored as they are, although the directory
  // declares them compressed.
  TIFFWriteRawStrip(tif, 0, garbage.data(), static_cast<tmsize_t>(garbage.size()));
  TIFFClose(tif);
  return path;
}

// The file is made only when its test runs, in that test's own folder; make returns the path.
struct Case {
  std::string name;
  std::function<std::string(const TempDir&)> make;
};

const Case kCases[] = {
    {"jpeg_scan_missing",
     [](const TempDir& dir) {
       JpegSpec spec;
       spec.width = spec.height = 64;
       spec.pixels = RgbPixels(64, 64, [](std::uint32_t x, std::uint32_t) {
         return Rgb{int(x), 9, 9};
       });
       const Bytes file = MakeJpeg(spec);
       // Up to the start-of-scan header (FF DA, its length, its fields), not a byte of data.
       const std::size_t sos = Find(file, "\xFF\xDA");
       // The two bytes after the marker are the header's length, high byte first, and count
       // themselves. A header for three components is 12 long, so the cut falls at sos + 14, where
       // the scan data would begin.
       const std::size_t length = file[sos + 2] * 256u + file[sos + 3];
       return dir.Write("a.jpg", Cut(file, sos + 2 + length));
     }},
    {"png_pixel_data_missing",
     [](const TempDir& dir) {
       PngSpec spec;
       spec.width = spec.height = 64;
       spec.samples = RgbPixels(64, 64, [](std::uint32_t x, std::uint32_t) {
         return Rgb{int(x), 9, 9};
       });
       const Bytes file = MakePng(spec);
       // Keeps the four letters of the chunk type and eight bytes of its data, too few for a row,
       // while the chunk's length still promises the rest.
       return dir.Write("a.png", Cut(file, Find(file, "IDAT") + 4 + 8));
     }},
    {"gif_frame_data_missing",
     [](const TempDir& dir) {
       GifSpec spec;
       spec.screenWidth = spec.screenHeight = 32;
       spec.globalColors = {kRed, kBlue};
       GifFrame frame;
       frame.width = frame.height = 32;
       frame.indices.assign(32 * 32, 1);
       spec.frames.push_back(frame);
       // The search below stops at the first 0x2C byte, so the screen size and colour table must
       // not contain one; 32 is 0x20.
       const Bytes file = MakeGif(spec);
       // The image descriptor (",", 9 bytes) and the LZW code size, then nothing.
       return dir.Write("a.gif", Cut(file, Find(file, ",") + 10 + 1));
     }},
    {"tiff_damaged_fax",
     [](const TempDir& dir) {
       return TiffWithGarbageStrip(dir, "a.tif", COMPRESSION_CCITTFAX4, 1, 1,
                                   PHOTOMETRIC_MINISWHITE);
     }},
    {"tiff_damaged_lzw_rgb",
     [](const TempDir& dir) {
       return TiffWithGarbageStrip(dir, "a.tif", COMPRESSION_LZW, 8, 3, PHOTOMETRIC_RGB);
     }},
    {"bmp_pixels_missing",
     [](const TempDir& dir) {
       BmpSpec spec;
       spec.width = spec.height = 64;
       spec.pixels.assign(64 * 64 * 3, 0x40);
       const Bytes file = MakeBmp(spec);
       // The 14-byte file header and the 40-byte info header stay; the pixels would start at 54.
       return dir.Write("a.bmp", Cut(file, 14 + 40));
     }},
};

class UndecodableRows : public ::testing::TestWithParam<Case> {
 protected:
  // Imaging is started once for the suite, and the token is static so that the matching shutdown
  // can use it.
  static void SetUpTestSuite() {
    GdiplusStartupInput input{};
    ASSERT_TRUE(StartImaging(input, token_));
  }
  static void TearDownTestSuite() { ShutdownImaging(true, token_); }
  static inline ULONG_PTR token_ = 0;
};

TEST_P(UndecodableRows, LoadButGetNoCopy) {
  TempDir dir;
  const std::string path = GetParam().make(dir);
  GpImage* image = nullptr;
  ASSERT_EQ(GdipLoadImageFromFile(gdiplus_test::Wide(path).c_str(), &image), Ok)
      << "the header must read, or this shows nothing about the pixels";
  // The load served only to prove that the header reads; ResizeImageFile starts again from the
  // path.
  GdipDisposeImage(image);
  // One size shrinks the picture and the other widens it, so neither direction may leave a copy.
  for (const ResizeSettings& settings : {ResizeSettings{16, 16, 1}, ResizeSettings{200, 50, 0}}) {
    ResizeImageFile(PlanOutput(path), settings);
    // The folder began empty, so its one name is the source file and a second would be the
    // unwanted copy, which the message names.
    EXPECT_EQ(dir.Names().size(), 1u) << dir.Names().back();
  }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(EveryFormat, UndecodableRows, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
