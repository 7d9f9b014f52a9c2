// GIF: the first frame on the logical screen, white where it does not paint, interlacing,
// transparency, colour tables, truncation.
#include <gtest/gtest.h>

#include "tests/imaging/fixtures/decode_fixtures.h"

namespace decode_test {
namespace {

// Fills the whole frame with one palette index, so a test can tell by colour alone where the frame
// was painted.
GifFrame Solid(int left, int top, int width, int height, std::uint8_t index) {
  GifFrame frame;
  frame.left = left;
  frame.top = top;
  frame.width = width;
  frame.height = height;
  frame.indices.assign(static_cast<std::size_t>(width) * height, index);
  return frame;
}

TEST(GifDecoder, FirstFrameOnlyAndUncoveredScreenIsWhite) {
  GifSpec spec;
  spec.screenWidth = 8;
  spec.screenHeight = 6;
  spec.globalColors = {kRed, kBlue};
  // The first frame covers x 2 to 4 and y 1 to 2; the checks below sit on its corners and just
  // outside them. The second would turn the whole screen blue if it were drawn.
  spec.frames = {Solid(2, 1, 3, 2, 0), Solid(0, 0, 8, 6, 1)};
  TempDir dir;
  Loaded gif = LoadBytes(dir, MakeGif(spec));
  ASSERT_EQ(gif.open, Ok);
  EXPECT_EQ(gif.info.width, 8u);
  EXPECT_EQ(gif.info.height, 6u);
  EXPECT_FLOAT_EQ(gif.info.dpiX, 96);
  ASSERT_EQ(gif.decode, Ok);
  EXPECT_EQ(PixelAt(gif.image, 2, 1), kRed);
  EXPECT_EQ(PixelAt(gif.image, 4, 2), kRed);
  EXPECT_EQ(PixelAt(gif.image, 1, 1), kWhite);
  EXPECT_EQ(PixelAt(gif.image, 5, 2), kWhite);
  EXPECT_EQ(PixelAt(gif.image, 2, 3), kWhite);
  EXPECT_EQ(PixelAt(gif.image, 7, 5), kWhite);  // the second frame's blue never shows
}

TEST(GifDecoder, FrameReachingPastTheScreenIsClipped) {
  GifSpec spec;
  spec.screenWidth = 4;
  spec.screenHeight = 4;
  spec.globalColors = {kGreen, kBlue};
  // Only the 2 x 2 corner from (2, 2) to (3, 3) lies on the screen.
  spec.frames = {Solid(2, 2, 10, 10, 0)};
  TempDir dir;
  Loaded gif = LoadBytes(dir, MakeGif(spec));
  ASSERT_EQ(gif.decode, Ok);
  EXPECT_EQ(gif.image.width, 4u);
  EXPECT_EQ(gif.image.height, 4u);
  EXPECT_EQ(PixelAt(gif.image, 3, 3), kGreen);
  EXPECT_EQ(PixelAt(gif.image, 1, 1), kWhite);
}

TEST(GifDecoder, ScreenOfZeroTakesTheFrameSize) {
  GifSpec spec;
  spec.screenWidth = 0;
  spec.screenHeight = 0;
  spec.globalColors = {kGreen, kBlue};
  // The size has to include the frame's position: 1 + 3 = 4 wide and 1 + 2 = 3 high, which leaves
  // row 0 and column 0 unpainted.
  spec.frames = {Solid(1, 1, 3, 2, 1)};
  TempDir dir;
  Loaded gif = LoadBytes(dir, MakeGif(spec));
  ASSERT_EQ(gif.open, Ok);
  EXPECT_EQ(gif.info.width, 4u);
  EXPECT_EQ(gif.info.height, 3u);
  ASSERT_EQ(gif.decode, Ok);
  EXPECT_EQ(PixelAt(gif.image, 3, 2), kBlue);
  EXPECT_EQ(PixelAt(gif.image, 0, 0), kWhite);
}

TEST(GifDecoder, InterlacedRowsLandInTheirPlace) {
  // One colour per row, 11 rows: every pass is used and the last ones are short.
  GifFrame frame;
  frame.width = 2;
  frame.height = 11;
  // Interlaced rows are stored in four passes: 0 and 8, then 4, then 2, 6 and 10, then the odd
  // rows. A row put in the wrong place shows another row's colour.
  frame.interlace = true;
  std::vector<Rgb> colors;
  for (int y = 0; y < 11; ++y) {
    // Stays within a byte for all 11 rows: the last is 200, 55, 10.
    colors.push_back({y * 20, 255 - y * 20, y});
    frame.indices.insert(frame.indices.end(), 2, static_cast<std::uint8_t>(y));
  }
  GifSpec spec;
  spec.screenWidth = 2;
  spec.screenHeight = 11;
  spec.globalColors = colors;
  spec.frames = {frame};
  TempDir dir;
  Loaded gif = LoadBytes(dir, MakeGif(spec));
  ASSERT_EQ(gif.decode, Ok);
  for (std::uint32_t y = 0; y < 11; ++y) EXPECT_EQ(PixelAt(gif.image, 1, y), colors[y]) << y;
}

TEST(GifDecoder, TransparentIndexShowsWhite) {
  GifFrame frame = Solid(0, 0, 3, 1, 0);
  frame.indices = {0, 1, 2};
  // Index 1 is green in the table, so a decoder that ignored transparency would show green instead
  // of white.
  frame.transparent = 1;
  GifSpec spec;
  spec.screenWidth = 3;
  spec.globalColors = {kRed, kGreen, kBlue, kBlack};
  spec.frames = {frame};
  TempDir dir;
  Loaded gif = LoadBytes(dir, MakeGif(spec));
  ASSERT_EQ(gif.decode, Ok);
  EXPECT_EQ(PixelAt(gif.image, 0, 0), kRed);
  EXPECT_EQ(PixelAt(gif.image, 1, 0), kWhite);
  EXPECT_EQ(PixelAt(gif.image, 2, 0), kBlue);
}

TEST(GifDecoder, LocalColourTableWinsAndIndicesPastTheTableAreBlack) {
  GifFrame frame = Solid(0, 0, 4, 1, 0);
  frame.indices = {0, 1, 2, 3};
  frame.localColors = {kBlue, kGreen};  // two entries: 2 and 3 have no colour
  GifSpec spec;
  spec.screenWidth = 4;
  // Four reds, so use of this table for any pixel would show. Indices 2 and 3 do exist here, and
  // black proves that the lookup does not fall back to it.
  spec.globalColors = {kRed, kRed, kRed, kRed};
  spec.frames = {frame};
  TempDir dir;
  Loaded gif = LoadBytes(dir, MakeGif(spec));
  ASSERT_EQ(gif.decode, Ok);
  EXPECT_EQ(PixelAt(gif.image, 0, 0), kBlue);
  EXPECT_EQ(PixelAt(gif.image, 1, 0), kGreen);
  EXPECT_EQ(PixelAt(gif.image, 2, 0), kBlack);
  EXPECT_EQ(PixelAt(gif.image, 3, 0), kBlack);
}

// A 64 x 64 frame of random indices: LZW data spread over many sub-blocks.
GifSpec Busy() {
  GifFrame frame = Solid(0, 0, 64, 64, 0);
  // A fixed seed makes the same file on each run.
  std::uint32_t state = 1;
  for (auto& index : frame.indices) {  // noise: LZW finds no runs to shorten
    state = state * 1103515245u + 12345u;
    // The top two bits give 0 to 3, matching the four colours. The low bits of such a generator
    // repeat in short cycles, which LZW could shorten.
    index = static_cast<std::uint8_t>(state >> 30);
  }
  // Done after the noise, so the truncation test has a known colour to look for in the first row.
  for (std::size_t i = 0; i < 64; ++i) frame.indices[i] = 1;  // row 0 all green
  GifSpec spec;
  spec.screenWidth = 64;
  spec.screenHeight = 64;
  spec.globalColors = {kRed, kGreen, kBlue, kBlack};
  spec.frames = {frame};
  return spec;
}

TEST(GifDecoder, TruncatedFrameKeepsItsFirstRows) {
  Bytes file = MakeGif(Busy());
  // Half the file still holds the headers, the colour table and the first rows, but not the end of
  // the frame. The last pixel must therefore be white, which is not in the palette.
  file.resize(file.size() / 2);
  TempDir dir;
  Loaded gif = LoadBytes(dir, file);
  ASSERT_EQ(gif.open, Ok);
  ASSERT_EQ(gif.decode, Ok);
  EXPECT_EQ(PixelAt(gif.image, 63, 0), kGreen);
  EXPECT_EQ(PixelAt(gif.image, 63, 63), kWhite);
}

TEST(GifDecoder, FileWithoutAFrameDoesNotLoad) {
  GifSpec spec;
  spec.screenWidth = 4;
  spec.screenHeight = 4;
  spec.globalColors = {kRed, kGreen};
  TempDir dir;
  // The screen and its colours are valid, but there is no image to show, so the failure comes at
  // opening and not at decoding.
  EXPECT_NE(LoadBytes(dir, MakeGif(spec), "empty").open, Ok);
  Bytes file = MakeGif(Busy());
  // That is 6 bytes of signature and 7 of screen descriptor, so even the colour table is gone.
  file.resize(13);  // the screen descriptor and nothing else
  EXPECT_NE(LoadBytes(dir, file, "cut").open, Ok);
}

}  // namespace
}  // namespace decode_test
