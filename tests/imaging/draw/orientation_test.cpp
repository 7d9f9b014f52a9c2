// ApplyOrientation against the EXIF definitions: which visual edge the stored first row and
// first column become.
#include <gtest/gtest.h>

#include "platform/gdiplus/draw/turn.h"
#include "tests/imaging/fixtures/decode_test_support.h"

namespace decode_test {
namespace {

using gdiplus::RgbImage;

// Two marks on one edge tell all eight orientations apart: the first can land on four corners and
// the second on either neighbouring corner, 4 x 2 = 8.
constexpr Rgb kMarkFirst{10, 20, 30};  // stored (0, 0)
constexpr Rgb kMarkEnd{40, 50, 60};    // stored (W-1, 0), the other end of the first row

// A stored 4 x 3 image, grey except for the two marks.
RgbImage Stored() {
  RgbImage image;
  image.width = 4;
  image.height = 3;
  // The grey differs from both marks, so a corner that received the wrong pixel cannot match by
  // chance.
  image.pixels.assign(4 * 3 * 3, 128);
  auto set = [&](std::uint32_t x, std::uint32_t y, Rgb c) {
    std::uint8_t* p = image.row(y) + x * 3;
    p[0] = static_cast<std::uint8_t>(c.r);
    p[1] = static_cast<std::uint8_t>(c.g);
    p[2] = static_cast<std::uint8_t>(c.b);
  };
  set(0, 0, kMarkFirst);
  set(3, 0, kMarkEnd);
  return image;
}

enum Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

// Finds the corners from the image's present size, so the same names work before and after a
// quarter turn. The image must not be empty, as a width of 0 would wrap around.
Rgb At(const RgbImage& image, Corner corner) {
  const std::uint32_t right = image.width - 1;
  const std::uint32_t bottom = image.height - 1;
  switch (corner) {
    case kTopLeft:
      return PixelAt(image, 0, 0);
    case kTopRight:
      return PixelAt(image, right, 0);
    case kBottomLeft:
      return PixelAt(image, 0, bottom);
    case kBottomRight:
      return PixelAt(image, right, bottom);
  }
  return {};
}

struct OrientationCase {
  int orientation;
  Corner first;  // where stored (0, 0) shows
  Corner end;    // where stored (W-1, 0) shows
};

// From the EXIF wording, e.g. 6: "the 0th row is the visual right-hand side, the 0th column
// the visual top".
const OrientationCase kCases[] = {
    {1, kTopLeft, kTopRight},       {2, kTopRight, kTopLeft},   {3, kBottomRight, kBottomLeft},
    {4, kBottomLeft, kBottomRight}, {5, kTopLeft, kBottomLeft}, {6, kTopRight, kBottomRight},
    {7, kBottomRight, kTopRight},   {8, kBottomLeft, kTopLeft},
};

class ApplyOrientationTest : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(ApplyOrientationTest, MarkedPixelsLandOnTheEdgesExifNames) {
  const OrientationCase& c = GetParam();
  RgbImage image = Stored();
  ASSERT_EQ(gdiplus::ApplyOrientation(image, c.orientation), Ok);

  // Orientations 5 to 8 swap rows and columns, so 4 x 3 becomes 3 x 4 while the byte count stays
  // 36.
  const bool quarterTurn = c.orientation >= 5;
  EXPECT_EQ(image.width, quarterTurn ? 3u : 4u);
  EXPECT_EQ(image.height, quarterTurn ? 4u : 3u);
  EXPECT_EQ(image.pixels.size(), std::size_t{4 * 3 * 3});
  EXPECT_EQ(At(image, c.first), kMarkFirst);
  EXPECT_EQ(At(image, c.end), kMarkEnd);
  // The size helpers take the stored size and must agree with what the turn really did.
  EXPECT_EQ(gdiplus::OrientationSwapsAxes(c.orientation), quarterTurn);
  EXPECT_EQ(gdiplus::OrientedWidth(4, 3, c.orientation), image.width);
  EXPECT_EQ(gdiplus::OrientedHeight(4, 3, c.orientation), image.height);
}

INSTANTIATE_TEST_SUITE_P(AllEight, ApplyOrientationTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           // gtest allows only letters, digits and underscores in these names.
                           return "Orientation" + std::to_string(info.param.orientation);
                         });

// Covers the neighbours of the valid range, a negative and a large value. They count as success,
// not as an error, and leave the pixels as they were.
TEST(ApplyOrientation, ValuesOutsideOneToEightLeaveTheImageAlone) {
  for (int orientation : {0, 9, -1, 255}) {
    RgbImage image = Stored();
    ASSERT_EQ(gdiplus::ApplyOrientation(image, orientation), Ok);
    EXPECT_EQ(image.width, 4u);
    EXPECT_EQ(image.pixels, Stored().pixels) << orientation;
    EXPECT_FALSE(gdiplus::OrientationSwapsAxes(orientation));
  }
}

// One row of five pixels holds the bytes 0 to 14, so a swapped pixel or channel would show.
// Orientation 6 stands the row up with its left end on top, and 8, the opposite quarter turn, lays
// it down again.
TEST(ApplyOrientation, TurnsSingleRowsAndColumns) {
  RgbImage row;
  row.width = 5;
  row.height = 1;
  for (std::uint8_t i = 0; i < 15; ++i) row.pixels.push_back(i);
  RgbImage column = row;
  ASSERT_EQ(gdiplus::ApplyOrientation(column, 6), Ok);
  EXPECT_EQ(column.width, 1u);
  EXPECT_EQ(column.height, 5u);
  EXPECT_EQ(column.pixels, row.pixels);  // a clockwise turn keeps the row's order downwards
  ASSERT_EQ(gdiplus::ApplyOrientation(column, 8), Ok);
  EXPECT_EQ(column.width, 5u);
  EXPECT_EQ(column.pixels, row.pixels);
}

// Orientation 8 is a quarter turn, so 40 x 20 is reported as 20 x 40; 3 is a half turn and keeps
// the width.
TEST(UprightSize, SwapsTheHeaderSizeForQuarterTurns) {
  gdiplus::ImageInfo info;
  info.width = 40;
  info.height = 20;
  info.orientation = 8;
  EXPECT_EQ(gdiplus::UprightSize(info).width, 20u);
  EXPECT_EQ(gdiplus::UprightSize(info).height, 40u);
  info.orientation = 3;
  EXPECT_EQ(gdiplus::UprightSize(info).width, 40u);
}

}  // namespace
}  // namespace decode_test
