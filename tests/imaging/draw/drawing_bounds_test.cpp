// A drawing holds what the visible part of its target needs, whatever the rectangle: one
// clipped deep at the top waits only for rows it uses (the rows above are released, so the
// bounded ring cannot fill with them and stall), and one of a turned or mirrored source
// scales and turns only the visible part. Measured by what the drawing held, not by time.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdiplus/draw/drawing.h"
#include "tests/imaging/fixtures/decode_fixtures.h"

namespace {

using namespace decode_test;
using gdiplus::Drawing;
using gdiplus::RgbImage;

// The grey PNG that once hung drawn 299 rows above a 1 x 1 bitmap.
Bytes GreyColumnPng(std::uint32_t height) {
  PngSpec spec;
  spec.width = 1;
  spec.height = height;
  spec.colorType = 0;
  for (std::uint32_t y = 0; y < height; ++y) spec.samples.push_back(static_cast<std::uint8_t>(y));
  return MakePng(spec);
}

// An RLE8 BMP one pixel wide, held whole by its decoder and handed on a row at a time.
Bytes Rle8Column(std::int32_t height) {
  BmpSpec spec;
  spec.width = 1;
  spec.height = height;
  spec.bitCount = 8;
  spec.compression = 1;  // BI_RLE8
  spec.palette = {kRed, kBlue};
  for (std::int32_t y = 0; y < height; ++y) {
    Append(spec.pixels, {1, static_cast<std::uint8_t>(y % 2), 0, 0});  // a run, end of row
  }
  Append(spec.pixels, {0, 1});  // end of bitmap
  return MakeBmp(spec);
}

Bytes TurnedPng(int orientation) {
  PngSpec spec;
  spec.width = 4;
  spec.height = 4;
  spec.samples = RgbPixels(4, 4, [](std::uint32_t x, std::uint32_t y) {
    return Rgb{static_cast<int>(x * 60), static_cast<int>(y * 60), 90};
  });
  spec.exif = ExifWithOrientation(orientation, false, false);
  return MakePng(spec);
}

struct Case {
  std::string name;
  std::function<Bytes()> file;
  std::int32_t x, y, width, height;  // drawn on a 1 x 1 bitmap
};

class DrawingBounds : public ::testing::TestWithParam<Case> {};

TEST_P(DrawingBounds, HoldsOnlyWhatTheVisiblePixelNeeds) {
  const Case& c = GetParam();
  TempDir dir;
  std::unique_ptr<gdiplus::Decoder> decoder;
  ASSERT_EQ(gdiplus::OpenDecoder(dir.Write("source", c.file()), decoder), Ok);
  RgbImage target;
  target.width = 1;
  target.height = 1;
  target.pixels.assign(3, 0xFF);

  Drawing drawing(*decoder, target, c.x, c.y, static_cast<std::uint32_t>(c.width),
                  static_cast<std::uint32_t>(c.height));
  ASSERT_EQ(drawing.Run(), Ok);
  const gdiplus::DrawingFootprint& held = drawing.footprint();
  // A few dozen rows of a one-pixel source: the scaler's window, a band and the slack.
  EXPECT_LE(held.ringRows, 64u);
  EXPECT_LE(held.storedBytes, 3u);   // the one visible pixel, before its turn
  EXPECT_EQ(held.tableEntries, 2u);  // one output pixel on each axis
}

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"png_grey_1x300_clipped_299_rows", [] { return GreyColumnPng(300); }, 0, -299, 1, 300},
      {"png_grey_1x300_clipped_to_its_last_row_enlarged", [] { return GreyColumnPng(300); }, 0,
       -2999, 1, 3000},
      {"bmp_rle8_1x344_clipped_343_rows", [] { return Rle8Column(344); }, 0, -343, 1, 344},
      {"bmp_rle8_top_down_1x344_clipped_343_rows", [] { return Rle8Column(-344); }, 0, -343, 1,
       344},
  };
  for (int orientation = 1; orientation <= 8; ++orientation) {
    cases.push_back({"png_4x4_orientation_" + std::to_string(orientation) + "_into_20000x5000",
                     [orientation] { return TurnedPng(orientation); }, 0, 0, 20000, 5000});
    cases.push_back({"png_4x4_orientation_" + std::to_string(orientation) + "_bottom_right_corner",
                     [orientation] { return TurnedPng(orientation); }, -19999, -4999, 20000, 5000});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Clipped, DrawingBounds, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
