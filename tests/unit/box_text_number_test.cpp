#include "app/box_text_number.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NumberCase {
  std::string text;
  std::int32_t expected;
};

const NumberCase kNumberCases[] = {
    {"800", 800},
    {"  640px", 640},
    {"0800", 800},
    {"+12", 12},
    {"-5", -5},
    {"", 0},
    {"abc", 0},
    {"1e3", 1},
    {"12 34", 12},
    {"- 5", 0},
    {"+-3", 0},
    {"2147483648", -2147483647 - 1},
    {"3000000000", -1294967296},
    {"4294967297", 1},
    {"\t\n\v\f\r7", 7},  // every control character counted as white space
    {"\xA0"
     "5",
     0},  // a byte from 0x80 up is no white space
    {"-2147483648", -2147483647 - 1},
    {"-4294967295", 1},  // negation wraps too
    {"٣", 0},            // only ASCII digits count
};

class BoxTextToNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(BoxTextToNumberTest, FollowsTheAtoiRule) {
  EXPECT_EQ(BoxTextToNumber(GetParam().text.c_str()), GetParam().expected)
      << "text: \"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(Table, BoxTextToNumberTest, testing::ValuesIn(kNumberCases));

TEST(BoxTextToNumberTest, WrapsAroundForLongDigitRuns) {
  // 99 nines: the value is 10^99 - 1 modulo 2^32, computed the slow way here.
  const std::string nines(99, '9');
  std::uint32_t expected = 0;
  for (char c : nines) expected = expected * 10u + static_cast<std::uint32_t>(c - '0');
  EXPECT_EQ(BoxTextToNumber(nines.c_str()), static_cast<std::int32_t>(expected));
}

}  // namespace
