/*
 * Checks the CP_ACP conversions between bytes and UTF-16 in both directions. Widen and Narrow each
 * measure first and then fill, and the table sends every row through both of them. A byte that is
 * not part of valid UTF-8 is expected as one unit, 0xDC00 plus the byte (0xE9 gives 0xDCE9), which
 * is what lets arbitrary bytes come back unchanged. Single tests then cover buffer sizes, an
 * unpaired surrogate and BSTR allocation.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/win32.h"

namespace {

std::u16string Widen(const std::string& bytes) {
  // The null buffer of size 0 only asks for the unit count. The explicit length keeps the zero
  // inside "a\0b" as data and leaves no terminator in the count.
  const int n =
      MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  if (n > 0) {
    EXPECT_EQ(
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n),
        n);
  }
  return out;
}

std::string Narrow(const std::u16string& units) {
  const int n = WideCharToMultiByte(CP_ACP, 0, units.data(), static_cast<int>(units.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_ACP, 0, units.data(), static_cast<int>(units.size()), out.data(), n,
                        nullptr, nullptr);
  }
  return out;
}

struct CodePageCase {
  std::string bytes;
  std::u16string units;
};

const CodePageCase kCases[] = {
    {"plain", u"plain"},
    {"caf\xC3\xA9", u"café"},
    {"\xE2\x82\xAC", u"€"},
    {"\xF0\x9F\x93\xB7", u"📷"},                         // a surrogate pair
    {"caf\xE9", u"caf\xDCE9"},                          // a stray Latin-1 byte
    {"\xC3", u"\xDCC3"},                                // a sequence cut short
    {"\xC0\xAF", u"\xDCC0\xDCAF"},                      // an overlong form is not UTF-8
    {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},            // nor is an encoded surrogate
    {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // nor anything above U+10FFFF
    {"\x80z", u"\xDC80z"},
    {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
};

class CodePageTest : public testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageTest, ConvertsAndRoundTripsExactly) {
  // Each direction is compared with the table rather than with the other's result, so two errors
  // that cancel out cannot pass.
  EXPECT_EQ(Widen(GetParam().bytes), GetParam().units);
  EXPECT_EQ(Narrow(GetParam().units), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, CodePageTest, testing::ValuesIn(kCases));

TEST(CodePageTest, EveryByteValueRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  // In ascending order no byte from 0x80 up completes a UTF-8 sequence (0xC2 is followed by 0xC3),
  // so all 128 take the escape path.
  EXPECT_EQ(Narrow(Widen(all)), all);
}

TEST(CodePageTest, BufferRulesFollowTheWin32Calls) {
  WCHAR small[2];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, small, 2), 0);  // too small: nothing
  WCHAR withTerminator[4];
  // A length of -1 takes the terminator along: three letters and the zero make 4.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, withTerminator, 4), 4);
  EXPECT_EQ(withTerminator[3], 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, nullptr, 0), 0);  // no other code page here
}

TEST(CodePageTest, UnpairedSurrogateWeDidNotMakeUsesTheDefault) {
  BOOL usedDefault = FALSE;
  const std::u16string lone = u"\xD800x";
  char out[8] = {};
  // 0xD800 is outside the escape range 0xDC80 to 0xDCFF, so it stands for no byte and becomes the
  // default character.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, lone.data(), 2, out, 8, nullptr, &usedDefault), 2);
  EXPECT_EQ(std::string(out), "?x");
  EXPECT_TRUE(usedDefault);
}

TEST(AutomationStringTest, HoldsTheUnitsAndATerminator) {
  BSTR s = SysAllocStringLen(u"abcdef", 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::u16string(s), u"abc");
  EXPECT_EQ(SysStringLen(s), 3u);
  SysFreeString(s);
  SysFreeString(nullptr);  // allowed, does nothing
}

}  // namespace
