/*
 * Checks FindEncoder against the fake list: the index it returns, the class id it writes and the
 * library calls it makes. Each test starts from the same five encoders and a clsid preset to
 * kUntouched, and may alter the list before looking up. A lookup that finds nothing must return -1
 * and leave the preset value alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/imaging_library.h"
#include "tests/find_encoder/fake_encoder_list.h"

namespace {

CLSID Id(BYTE n) { return CLSID{0x11111111u * n, 0, 0, {n, n, n, n, n, n, n, n}}; }
const CLSID kUntouched = {0xDEADBEEF, 0xBEEF, 0xCAFE, {1, 2, 3, 4, 5, 6, 7, 8}};

bool Same(const CLSID& a, const CLSID& b) { return std::memcmp(&a, &b, sizeof(CLSID)) == 0; }

class FindEncoderTest : public testing::Test {
 protected:
  void SetUp() override {
    // The list outlives a single test, so the flags and counters are reset with it; otherwise the
    // fill counts checked below would include the lookups of earlier tests.
    fake::List() = {};
    fake::List().encoders = {{u"image/bmp", Id(1)},
                             {u"image/jpeg", Id(2)},
                             {u"image/gif", Id(3)},
                             {u"image/tiff", Id(4)},
                             {u"image/png", Id(5)}};
  }
  CLSID clsid = kUntouched;
};

TEST_F(FindEncoderTest, ExactMatchGivesPositionAndClassId) {
  EXPECT_EQ(FindEncoder(u"image/png", &clsid), 4);
  EXPECT_TRUE(Same(clsid, Id(5)));
  EXPECT_EQ(FindEncoder(u"image/bmp", &clsid), 0);
  EXPECT_TRUE(Same(clsid, Id(1)));
}

TEST_F(FindEncoderTest, NearMissesFindNothingAndLeaveTheClassId) {
  for (const WCHAR* mime :
       {u"image/PNG", u"image/jpg", u"image/pn", u"image/pngx", u"", u" image/png"}) {
    EXPECT_EQ(FindEncoder(mime, &clsid), -1);
    EXPECT_TRUE(Same(clsid, kUntouched));
  }
}

TEST_F(FindEncoderTest, EmptyMimeTypeMatchesOnlyAnEncoderDeclaringIt) {
  fake::List().encoders.push_back({u"", Id(9)});
  EXPECT_EQ(FindEncoder(u"", &clsid), 5);
  EXPECT_TRUE(Same(clsid, Id(9)));
}

TEST_F(FindEncoderTest, TheEarlierOfTwoEqualEncodersWins) {
  // Goes in at index 1 and pushes the other png from 4 to 5, so a search that kept the last match
  // would return 5.
  fake::List().encoders.insert(fake::List().encoders.begin() + 1, {u"image/png", Id(7)});
  EXPECT_EQ(FindEncoder(u"image/png", &clsid), 1);
  EXPECT_TRUE(Same(clsid, Id(7)));
}

TEST_F(FindEncoderTest, ZeroByteListIsNotFilled) {
  fake::List().reportZeroSize = true;
  EXPECT_EQ(FindEncoder(u"image/png", &clsid), -1);
  EXPECT_EQ(fake::List().fills, 0);
  EXPECT_TRUE(Same(clsid, kUntouched));
}

TEST_F(FindEncoderTest, FailedFillFindsNothing) {
  fake::List().failFill = true;
  EXPECT_EQ(FindEncoder(u"image/png", &clsid), -1);
  EXPECT_TRUE(Same(clsid, kUntouched));
}

TEST_F(FindEncoderTest, EveryLookupReadsTheListAnew) {
  EXPECT_EQ(FindEncoder(u"image/gif", &clsid), 2);
  EXPECT_EQ(FindEncoder(u"image/gif", &clsid), 2);
  EXPECT_EQ(fake::List().sizeQueries, 2);
  EXPECT_EQ(fake::List().fills, 2);
}

}  // namespace
