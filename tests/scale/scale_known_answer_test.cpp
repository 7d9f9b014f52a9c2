// Known answers for the scaler: the bytes it must produce, worked out here in plain double
// precision from the kernel's definition, independently of the scaler's own tables. The
// invariants in scale_test.cpp hold for any symmetric kernel; these fail when the kernel's
// constant, the prefilter widening or the pixel centres are wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdiplus/rgb_image.h"
#include "platform/gdiplus/scale/scaler.h"

namespace {

using gdiplus::RgbImage;

// Keys' cubic convolution kernel with a = -0.5, straight from its definition.
double Keys(double x) {
  const double a = -0.5;
  x = std::fabs(x);
  if (x < 1) return (a + 2) * x * x * x - (a + 3) * x * x + 1;
  if (x < 2) return a * x * x * x - 5 * a * x * x + 8 * a * x - 4 * a;
  return 0;
}

// The weight every input pixel of one axis gets in output pixel `out`: the pixel centre sits at
// (out + 0.5) * in / outSize, the kernel is stretched by the reduction factor when shrinking,
// and the taps that fall inside the image are renormalised to sum to one.
std::vector<double> AxisWeights(std::uint32_t in, std::uint32_t outSize, std::uint32_t out) {
  const double scale = static_cast<double>(in) / outSize;
  const double stretch = std::max(scale, 1.0);
  const double centre = (out + 0.5) * scale;
  std::vector<double> weights(in);
  double total = 0;
  for (std::uint32_t i = 0; i < in; ++i) {
    weights[i] = Keys((i + 0.5 - centre) / stretch);
    total += weights[i];
  }
  for (double& w : weights) w /= total;
  return weights;
}

RgbImage Scaled(const RgbImage& source, std::uint32_t width, std::uint32_t height) {
  RgbImage target;
  target.width = width;
  target.height = height;
  target.pixels.assign(target.stride() * height, 0);
  gdiplus::scale::DrawScaled(source, target, 0, 0, width, height);
  return target;
}

// The whole two-dimensional sum in double, rounded once at the end.
RgbImage Expected(const RgbImage& source, std::uint32_t width, std::uint32_t height) {
  RgbImage expected;
  expected.width = width;
  expected.height = height;
  expected.pixels.resize(expected.stride() * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::vector<double> wy = AxisWeights(source.height, height, y);
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::vector<double> wx = AxisWeights(source.width, width, x);
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (std::uint32_t j = 0; j < source.height; ++j) {
          for (std::uint32_t i = 0; i < source.width; ++i) {
            sum += wy[j] * wx[i] * source.row(j)[3 * i + c];
          }
        }
        expected.row(y)[3 * x + c] =
            static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
      }
    }
  }
  return expected;
}

// The scaler rounds to bytes between its vertical and horizontal steps and works with 22-bit
// fixed-point weights, so a byte may land one away from the single rounding of the exact sum
// (the intermediate error, at most half a level, is carried through weights summing to one).
// A wrong kernel constant or a missing prefilter moves the edge pixels by several levels.
constexpr int kRoundingTolerance = 1;

void ExpectMatches(const RgbImage& actual, const RgbImage& expected, int tolerance) {
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  for (std::uint32_t y = 0; y < actual.height; ++y) {
    for (std::uint32_t x = 0; x < actual.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int got = actual.row(y)[3 * x + c];
        const int want = expected.row(y)[3 * x + c];
        EXPECT_LE(std::abs(got - want), tolerance) << "pixel (" << x << ", " << y << ") channel "
                                                   << c << ": got " << got << ", expected " << want;
      }
    }
  }
}

// Two colours far enough from 0 and 255 that the kernel's overshoot at their edges is not
// clipped away, where a wrong constant would hide.
constexpr std::uint8_t kDark[3] = {40, 90, 200};
constexpr std::uint8_t kLight[3] = {220, 160, 30};

// Two tones in quadrants whose edges sit off the centre, so both axes and both the rising
// and the falling edge are measured, and no output pixel is a plain copy.
RgbImage TwoTone(std::uint32_t width, std::uint32_t height, std::uint32_t splitX,
                 std::uint32_t splitY) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(image.stride() * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* colour = (x < splitX) != (y < splitY) ? kLight : kDark;
      std::copy(colour, colour + 3, image.row(y) + 3 * x);
    }
  }
  return image;
}

struct KnownAnswerCase {
  const char* name;
  std::uint32_t inWidth, inHeight, splitX, splitY;
  std::uint32_t outWidth, outHeight;
};

const KnownAnswerCase kKnownAnswerCases[] = {
    {"halving 12x12 to 6x6", 12, 12, 5, 7, 6, 6},
    {"enlarging 5x4 three times to 15x12", 5, 4, 2, 1, 15, 12},
    {"shrinking one axis, enlarging the other", 12, 4, 7, 2, 4, 10},
};

TEST(ScalerKnownAnswer, MatchesTheKernelEvaluatedInDoublePrecision) {
  for (const KnownAnswerCase& c : kKnownAnswerCases) {
    SCOPED_TRACE(c.name);
    const RgbImage source = TwoTone(c.inWidth, c.inHeight, c.splitX, c.splitY);
    ExpectMatches(Scaled(source, c.outWidth, c.outHeight),
                  Expected(source, c.outWidth, c.outHeight), kRoundingTolerance);
  }
}

// An uneven source with no symmetry of its own.
RgbImage Uneven(std::uint32_t width, std::uint32_t height) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(image.stride() * height);
  std::uint32_t state = 12345;
  for (std::uint8_t& byte : image.pixels) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return image;
}

RgbImage MirroredLeftRight(const RgbImage& image) {
  RgbImage mirrored = image;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      std::copy(image.row(y) + 3 * x, image.row(y) + 3 * x + 3,
                mirrored.row(y) + 3 * (image.width - 1 - x));
    }
  }
  return mirrored;
}

RgbImage MirroredTopBottom(const RgbImage& image) {
  RgbImage mirrored = image;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::copy(image.row(y), image.row(y) + image.stride(), mirrored.row(image.height - 1 - y));
  }
  return mirrored;
}

struct SizeCase {
  std::uint32_t inWidth, inHeight, outWidth, outHeight;
};

// Whole and fractional ratios both ways; odd sizes put a pixel centre on the middle line.
const SizeCase kMirrorCases[] = {
    {12, 12, 6, 6}, {5, 4, 15, 12}, {37, 23, 10, 7}, {9, 13, 31, 17}, {64, 48, 17, 40},
};

TEST(ScalerKnownAnswer, AMirroredSourceGivesTheMirroredResult) {
  for (const SizeCase& c : kMirrorCases) {
    SCOPED_TRACE(std::to_string(c.inWidth) + "x" + std::to_string(c.inHeight) + " -> " +
                 std::to_string(c.outWidth) + "x" + std::to_string(c.outHeight));
    const RgbImage source = Uneven(c.inWidth, c.inHeight);
    const RgbImage scaled = Scaled(source, c.outWidth, c.outHeight);
    {
      SCOPED_TRACE("left to right");
      ExpectMatches(Scaled(MirroredLeftRight(source), c.outWidth, c.outHeight),
                    MirroredLeftRight(scaled), 0);
    }
    {
      SCOPED_TRACE("top to bottom");
      ExpectMatches(Scaled(MirroredTopBottom(source), c.outWidth, c.outHeight),
                    MirroredTopBottom(scaled), 0);
    }
  }
}

}  // namespace
