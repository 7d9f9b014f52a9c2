/*
 * Checks ComputeTargetSize against a table of source sizes, settings and expected results. With
 * the ratio kept, the width setting governs when the source is wider than high, otherwise the
 * height setting does, and the other side is derived from it. The rows pin down the order of the
 * arithmetic, truncation and the unsigned reading of negative settings.
 */
#include "resize/resize_settings.h"

#include <gtest/gtest.h>

namespace {

// The settings are listed as width, height and ratio flag; shows is printed when a row fails.
struct TargetCase {
  std::uint32_t sourceWidth, sourceHeight;
  ResizeSettings settings;
  TargetSize expected;
  const char* shows;
};

// Derived sides are the governing setting divided by its source side, times the other side, then
// truncated. For -800 on 1024 x 768 the unsigned reading is 4294966496; / 1024 * 768 gives
// 3221224872, which as a signed 32-bit value is -1073742424. Multiplying first would change the
// rows for 97 and 194.
const TargetCase kTargetCases[] = {
    {1024, 768, {800, 800, 1}, {800, 600}, "landscape: the width setting governs"},
    {768, 1024, {800, 800, 1}, {600, 800}, "portrait: the height setting governs"},
    {4000, 3000, {1920, 1080, 1}, {1920, 1440}, "the other setting is ignored"},
    {3000, 4000, {1920, 1080, 1}, {810, 1080}, "the same for a portrait source"},
    {3000, 2000, {800, 800, 1}, {800, 533}, "533.33 truncated"},
    {640, 480, {1600, 1600, 1}, {1600, 1200}, "enlarging follows the same rule"},
    {500, 500, {640, 480, 1}, {480, 480}, "square: the height setting governs"},
    {97, 97, {800, 800, 1}, {799, 800}, "divide first: 799.9999999999999"},
    {194, 97, {800, 800, 1}, {800, 399}, "800 / 194 * 97 is 399.99999999999994"},
    {1000, 1, {800, 800, 1}, {800, 0}, "a derived side can be 0"},
    {1, 1000, {800, 800, 1}, {0, 800}, "the same for a portrait source"},
    {1024, 768, {800, 800, 0}, {800, 800}, "no ratio kept: exactly the settings"},
    {1024, 768, {0, 800, 1}, {0, 0}, "a zero governing setting"},
    {1024, 768, {-800, 800, 1}, {-800, -1073742424}, "the unsigned reading of -800"},
    {2, 1, {-1, 0, 1}, {-1, 2147483647}, "4294967295 / 2 truncated"},
    {0, 0, {800, 800, 1}, {0, 800}, "0 / 0 is not a number: 0"},
    {1024, 768, {-5, 7, 0}, {-5, 7}, "no ratio kept: negative values pass unchanged"},
    {1024, 768, {800, 800, 42}, {800, 600}, "any nonzero flag keeps the ratio"},
    {0xFFFFFFFFu, 1, {-1, 0, 1}, {-1, 1}, "largest source side"},
};

class ComputeTargetSizeTest : public testing::TestWithParam<TargetCase> {};

TEST_P(ComputeTargetSizeTest, GivesTheTableSize) {
  const TargetCase& c = GetParam();
  const TargetSize got = ComputeTargetSize(c.sourceWidth, c.sourceHeight, c.settings);
  EXPECT_EQ(got.width, c.expected.width) << c.shows;
  EXPECT_EQ(got.height, c.expected.height) << c.shows;
}

INSTANTIATE_TEST_SUITE_P(Table, ComputeTargetSizeTest, testing::ValuesIn(kTargetCases));

}  // namespace
