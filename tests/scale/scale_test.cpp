/*
 * Tests for the image scaler, from its weight tables and kernel up to whole drawings. The table
 * and kernel tests compare numbers directly, while the drawing tests build small RGB images, pass
 * them through DrawScaled and check properties that need no stored pictures: flat stays flat,
 * equal size copies, order is kept, and a placed drawing matches the full one. The last test runs
 * the fast vertical and horizontal passes against their scalar counterparts for each SIMD target
 * the machine reports. Comparisons are exact, without tolerances, and random data comes from fixed
 * seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "platform/gdiplus/rgb_image.h"
#include "platform/gdiplus/scale/coefficients.h"
#include "platform/gdiplus/scale/kernel.h"
#include "platform/gdiplus/scale/passes.h"
#include "platform/gdiplus/scale/passes_hwy.h"
#include "platform/gdiplus/scale/scaler.h"

namespace {

using gdiplus::RgbImage;
using gdiplus::scale::BuildCoefficients;
using gdiplus::scale::DrawScaled;

// Writes the buffer as unbroken triples, so it relies on stride() * height being a multiple of 3;
// row padding that broke this would send the last writes past the end.
RgbImage Filled(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                std::uint8_t b) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(image.stride() * height);
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    image.pixels[i] = r;
    image.pixels[i + 1] = g;
    image.pixels[i + 2] = b;
  }
  return image;
}

// Lengths along one axis only; tests combine two of them, or fix the other axis, to get a whole
// image.
struct SizePair {
  std::uint32_t in;
  std::uint32_t out;
};

// Enlargements, reductions, odd ratios, single pixels and strong reductions.
const SizePair kSizePairs[] = {
    {1, 1},     {1, 7},     {7, 1},    {2, 3},     {3, 2},      {10, 10}, {100, 33},
    {33, 100},  {1000, 3},  {3, 1000}, {640, 480}, {4000, 800}, {17, 5},  {5, 17},
    {801, 800}, {800, 801}, {2, 1},    {1, 2},     {1024, 768},
};

TEST(ScaleCoefficients, EveryOutputPixelsWeightsSumToExactlyOne) {
  for (const SizePair& pair : kSizePairs) {
    const auto table = BuildCoefficients(pair.in, pair.out, 0, pair.out);
    ASSERT_EQ(table.size(), pair.out);
    for (std::uint32_t i = 0; i < table.size(); ++i) {
      SCOPED_TRACE(std::to_string(pair.in) + " -> " + std::to_string(pair.out) + ", pixel " +
                   std::to_string(i));
      // Together these bounds keep each window non-empty and inside the source. For 1 -> 7 they
      // leave only first 0 and count 1, so that single weight has to be the whole of kWeightOne.
      ASSERT_GE(table.count[i], 1u);
      ASSERT_LE(table.first[i] + table.count[i], pair.in);
      std::int64_t sum = 0;
      for (std::uint32_t k = 0; k < table.count[i]; ++k) sum += table.WeightsOf(i)[k];
      EXPECT_EQ(sum, gdiplus::scale::kWeightOne);
    }
  }
}

TEST(ScaleCoefficients, APartialTableMatchesTheSameRowsOfTheFullOne) {
  const auto full = BuildCoefficients(97, 211, 0, 211);
  // Asks for 40 output pixels starting at 50, so row i here stands for output pixel 50 + i, and
  // the last row, 39, is compared with row 89 of the full table.
  const auto part = BuildCoefficients(97, 211, 50, 40);
  for (std::uint32_t i = 0; i < part.size(); ++i) {
    // Compared without subtracting an offset: source positions count from the start of the source,
    // also in a partial table.
    ASSERT_EQ(part.first[i], full.first[50 + i]);
    ASSERT_EQ(part.count[i], full.count[50 + i]);
    for (std::uint32_t k = 0; k < part.count[i]; ++k) {
      EXPECT_EQ(part.WeightsOf(i)[k], full.WeightsOf(50 + i)[k]);
    }
  }
}

TEST(ScaleKernel, IsOneAtZeroAndZeroAtOtherWholeDistances) {
  EXPECT_EQ(gdiplus::scale::CubicKernel(0.0), 1.0);
  // The value 2.5 is not a whole distance; it checks that the kernel is also zero beyond 2.
  for (double x : {1.0, -1.0, 2.0, -2.0, 2.5}) EXPECT_EQ(gdiplus::scale::CubicKernel(x), 0.0);
}

// Borders included: a halo would darken or lighten the edge pixels.
TEST(Scaler, AFlatImageStaysExactlyFlat) {
  struct Colour {
    std::uint8_t r, g, b;
  };
  // The extremes 255 and 0 are the sensitive cases: weights adding up to slightly too little would
  // turn 255 into 254, and a sum slightly out of range would show if it wrapped.
  for (const Colour colour : {Colour{200, 13, 97}, Colour{255, 255, 255}, Colour{0, 0, 0}}) {
    for (const SizePair& across : kSizePairs) {
      // One enlargement, one reduction and one unchanged height, so each horizontal ratio meets
      // all three kinds of vertical work.
      for (const SizePair& down : {SizePair{5, 13}, SizePair{13, 5}, SizePair{1, 1}}) {
        SCOPED_TRACE(std::to_string(across.in) + "x" + std::to_string(down.in) + " -> " +
                     std::to_string(across.out) + "x" + std::to_string(down.out));
        const RgbImage source = Filled(across.in, down.in, colour.r, colour.g, colour.b);
        // The prefill differs from all three colours in every channel, so a pixel that was never
        // written fails the comparison.
        RgbImage target = Filled(across.out, down.out, 1, 2, 3);
        DrawScaled(source, target, 0, 0, across.out, down.out);
        const RgbImage expected = Filled(across.out, down.out, colour.r, colour.g, colour.b);
        ASSERT_EQ(target.pixels, expected.pixels);
      }
    }
  }
}

TEST(Scaler, TheSameSizeCopiesExactly) {
  std::mt19937 random(7);
  RgbImage source = Filled(61, 37, 0, 0, 0);
  for (auto& byte : source.pixels) byte = static_cast<std::uint8_t>(random());
  RgbImage target = Filled(61, 37, 9, 9, 9);
  DrawScaled(source, target, 0, 0, 61, 37);
  EXPECT_EQ(target.pixels, source.pixels);
}

// A ramp and a hard step, across and down: the result must never turn back. Overshoot that
// wrapped around instead of being clamped would break this at the step.
TEST(Scaler, AMonotonicProfileStaysMonotonic) {
  struct Profile {
    const char* name;
    std::uint8_t (*value)(std::uint32_t i, std::uint32_t n);
  };
  // Both need n of at least 2, since the ramp divides by n - 1. With n = 9 the step is 0 for i = 0
  // to 3 and 255 from 4 on. With n = 1000 the ramp starts 0, 0, because 255 * 1 / 999 rounds down,
  // so neighbours may be equal.
  const Profile profiles[] = {
      {"ramp", [](std::uint32_t i,
                  std::uint32_t n) { return static_cast<std::uint8_t>(255 * i / (n - 1)); }},
      {"step", [](std::uint32_t i,
                  std::uint32_t n) { return static_cast<std::uint8_t>(i < n / 2 ? 0 : 255); }},
  };
  for (const Profile& profile : profiles) {
    for (const SizePair& pair : {SizePair{64, 300}, SizePair{300, 64}, SizePair{256, 255},
                                 SizePair{9, 1000}, SizePair{1000, 9}}) {
      SCOPED_TRACE(std::string(profile.name) + " " + std::to_string(pair.in) + " -> " +
                   std::to_string(pair.out));
      RgbImage across = Filled(pair.in, 3, 0, 0, 0);
      RgbImage down = Filled(3, pair.in, 0, 0, 0);
      for (std::uint32_t i = 0; i < pair.in; ++i) {
        const std::uint8_t v = profile.value(i, pair.in);
        for (std::uint32_t j = 0; j < 3; ++j) {
          for (int c = 0; c < 3; ++c) {
            across.row(j)[3 * i + c] = v;
            down.row(i)[3 * j + c] = v;
          }
        }
      }
      // The constant axis goes from 3 to 2, so it is resampled too, which must not disturb the
      // order along the other.
      RgbImage acrossOut = Filled(pair.out, 2, 0, 0, 0);
      RgbImage downOut = Filled(2, pair.out, 0, 0, 0);
      DrawScaled(across, acrossOut, 0, 0, pair.out, 2);
      DrawScaled(down, downOut, 0, 0, 2, pair.out);
      // Reading one channel of one line is enough, as the profile was written alike to every
      // channel and line. Equal neighbours pass; only a decrease fails.
      for (std::uint32_t i = 1; i < pair.out; ++i) {
        ASSERT_LE(acrossOut.row(0)[3 * (i - 1)], acrossOut.row(0)[3 * i]) << "at " << i;
        ASSERT_LE(downOut.row(i - 1)[0], downOut.row(i)[0]) << "at " << i;
      }
    }
  }
}

// Drawing at an offset, partly outside the target, must give exactly the pixels of the same
// drawing made in full, and leave the rest of the target alone.
TEST(Scaler, APlacedDrawingIsTheMatchingPartOfTheFullDrawing) {
  std::mt19937 random(11);
  RgbImage source = Filled(23, 19, 0, 0, 0);
  for (auto& byte : source.pixels) byte = static_cast<std::uint8_t>(random());
  constexpr std::uint32_t kWidth = 40;
  constexpr std::uint32_t kHeight = 31;
  RgbImage full = Filled(kWidth, kHeight, 0, 0, 0);
  DrawScaled(source, full, 0, 0, kWidth, kHeight);

  struct Placement {
    std::int64_t left, top;
  };
  // The drawing is 40x31 and the target 33x29, so even 0,0 is cut at the right and bottom. At
  // -30,25 only drawing columns 30 to 39 and rows 0 to 3 are visible, landing at x 0 to 9 and y 25
  // to 28.
  for (const Placement at : {Placement{-7, -5}, Placement{4, 2}, Placement{20, -10},
                             Placement{-30, 25}, Placement{0, 0}}) {
    SCOPED_TRACE(std::to_string(at.left) + "," + std::to_string(at.top));
    RgbImage target = Filled(33, 29, 5, 6, 7);
    DrawScaled(source, target, at.left, at.top, kWidth, kHeight);
    for (std::uint32_t y = 0; y < target.height; ++y) {
      for (std::uint32_t x = 0; x < target.width; ++x) {
        // Maps a target pixel back into the full drawing: with left = -7, x = 0 shows column 7.
        // The result may be negative, so the pointer into `full` is formed only once `inside`
        // holds.
        const std::int64_t fx = std::int64_t{x} - at.left;
        const std::int64_t fy = std::int64_t{y} - at.top;
        const bool inside = fx >= 0 && fy >= 0 && fx < kWidth && fy < kHeight;
        const std::uint8_t* got = target.row(y) + 3 * x;
        const std::uint8_t background[3] = {5, 6, 7};
        const std::uint8_t* want =
            inside ? full.row(static_cast<std::uint32_t>(fy)) + 3 * fx : background;
        ASSERT_EQ(0, std::memcmp(got, want, 3)) << "pixel " << x << "," << y;
      }
    }
  }
}

// The SIMD steps must give the scalar reference's bytes exactly, on every instruction set the
// machine has: row lengths around the vector widths, real tables, and weights strong enough
// to drive sums below 0 and above 255.
TEST(ScalerSimd, EveryInstructionSetGivesTheScalarBytes) {
  std::mt19937 random(3);
  // Serves as 40 rows of 5000 bytes for the vertical pass and as one long run for the horizontal
  // one, whose widest source needs 4000 * 3 = 12000 bytes.
  std::vector<std::uint8_t> rows(40 * 5000);
  for (auto& byte : rows) byte = static_cast<std::uint8_t>(random());
  const std::int32_t one = gdiplus::scale::kWeightOne;
  // As fractions each set adds up to one. The second is the strong one: a centre of 255 between
  // zeros gives 382.5, and a centre of 0 between 255s gives -127.5, so both clamps are exercised.
  const std::vector<std::int32_t> weightSets[] = {
      {one},
      {-one / 4, one + one / 2, -one / 4},
      {one / 2, one / 2},
      {-one / 16, one / 2 + one / 16, one / 2 + one / 16, -one / 16},
  };

  const std::vector<std::string> targets = gdiplus::scale::SimdTargetsThisMachineRuns();
  // With an empty list the loop below would pass without comparing anything.
  ASSERT_FALSE(targets.empty());
  for (const std::string& target : targets) {
    ASSERT_TRUE(gdiplus::scale::UseSimdTargetForTest(target));
    SCOPED_TRACE(target);

    for (const auto& weights : weightSets) {
      // Lengths are in bytes, not pixels, so they need not be multiples of 3.
      for (std::size_t length : {1, 3, 7, 8, 15, 16, 17, 31, 33, 64, 100, 1023, 1025, 5000}) {
        std::vector<std::uint8_t> fast(length), reference(length);
        std::int32_t accumulator[gdiplus::scale::kVerticalBlock];
        const auto count = static_cast<std::uint32_t>(weights.size());
        gdiplus::scale::VerticalPass(rows.data(), 5000, weights.data(), count, length, accumulator,
                                     reference.data());
        gdiplus::scale::VerticalPassFast(rows.data(), 5000, weights.data(), count, length,
                                         fast.data());
        ASSERT_EQ(fast, reference) << "vertical, length " << length;
      }
    }
    for (const SizePair& pair : kSizePairs) {
      const auto table = BuildCoefficients(pair.in, pair.out, 0, pair.out);
      // Exactly one source row, so the last pixels must not be read or written past.
      const std::vector<std::uint8_t> in(rows.begin(), rows.begin() + pair.in * 3);
      // One guard byte follows the last pixel. It needs its own check below, because the
      // comparison of the two buffers would still pass if both passes overwrote it with the same
      // value.
      std::vector<std::uint8_t> fast(pair.out * 3 + 1, 0xEE), reference(pair.out * 3 + 1, 0xEE);
      gdiplus::scale::HorizontalPass(in.data(), table, reference.data());
      gdiplus::scale::HorizontalPassFast(in.data(), in.size(), table, fast.data());
      ASSERT_EQ(fast, reference) << "horizontal, " << pair.in << " -> " << pair.out;
      ASSERT_EQ(fast.back(), 0xEE);
    }
  }
  gdiplus::scale::UseSimdTargetForTest("");
}

}  // namespace
