/*
 * Checks how PlanOutput turns one dropped path into an output path, a lower-cased extension, a
 * MIME type and two UTF-16 copies of the paths. The table covers the naming and the format choice,
 * where an extension that matches nothing, or none at all, falls back to image/jpeg. The later
 * tests follow the wide copies, including a name that is not valid UTF-8 and an empty path.
 */
#include "resize/output_plan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A null pointer becomes a visible text, so a missing string fails the comparison instead of
// crashing the test.
std::u16string Units(const WCHAR* text) { return text ? std::u16string(text) : u"<null>"; }

// The output path keeps the spelling of the dropped name, while the extension is expected in lower
// case: Beach.JPG gives Beach_resized.JPG and ".jpg".
struct PlanCase {
  std::string dropped;
  std::string outputPath;
  std::string extension;
  std::u16string mimeType;
};

const PlanCase kPlanCases[] = {
    {"/photos/Beach.JPG", "/photos/Beach_resized.JPG", ".jpg", u"image/jpeg"},
    {"/photos/logo.Png", "/photos/logo_resized.Png", ".png", u"image/png"},
    {"/photos/scan.tiff", "/photos/scan_resized.tiff", ".tiff", u"image/tiff"},
    {"/photos/scan.TIF", "/photos/scan_resized.TIF", ".tif", u"image/tiff"},
    {"/photos/anim.gif", "/photos/anim_resized.gif", ".gif", u"image/gif"},
    {"/photos/old.bmp", "/photos/old_resized.bmp", ".bmp", u"image/bmp"},
    {"/photos/x.jpeg", "/photos/x_resized.jpeg", ".jpeg", u"image/jpeg"},
    {"/photos/x.JPE", "/photos/x_resized.JPE", ".jpe", u"image/jpeg"},
    {"/photos/archive.tar.gif", "/photos/archive.tar_resized.gif", ".gif", u"image/gif"},
    {"/photos/Beach_resized.JPG", "/photos/Beach_resized_resized.JPG", ".jpg", u"image/jpeg"},
    {"/photos/icon.ico", "/photos/icon_resized.ico", ".ico", u"image/jpeg"},
    {"/photos/photo.", "/photos/photo_resized.", ".", u"image/jpeg"},
    {"/photos/.png", "/photos/_resized.png", ".png", u"image/png"},
    {"/photos/a.png ", "/photos/a_resized.png ", ".png ", u"image/jpeg"},  // compared whole
    {"/photos/a.PNGX", "/photos/a_resized.PNGX", ".pngx", u"image/jpeg"},
    // Bytes from 0x80 up are not lowered: .JPÉ becomes .jpÉ and matches nothing.
    {"/photos/a.JP\xC3\x89", "/photos/a_resized.JP\xC3\x89", ".jp\xC3\x89", u"image/jpeg"},
    // The dot must lie in the file name: a dotted folder is not split.
    {"/data/v1.2/photo", "/data/v1.2/photo_resized", "", u"image/jpeg"},
    {"/my.photos/picture", "/my.photos/picture_resized", "", u"image/jpeg"},
    {"/data/v1.2/photo.png", "/data/v1.2/photo_resized.png", ".png", u"image/png"},
    {"picture", "picture_resized", "", u"image/jpeg"},
    {"relative/pic.gif", "relative/pic_resized.gif", ".gif", u"image/gif"},
};

class PlanOutputTest : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanOutputTest, NamesTheOutputAndItsFormat) {
  const PlanCase& c = GetParam();
  const OutputPlan plan = PlanOutput(c.dropped);
  EXPECT_EQ(plan.inputPath, c.dropped);
  EXPECT_EQ(plan.outputPath, c.outputPath);
  EXPECT_EQ(plan.extension, c.extension);
  // Cutting the extension's length off the expected path leaves the base and the suffix:
  // "/photos/Beach_resized.JPG" less 4 bytes is "/photos/Beach_resized". This works because
  // lowering ASCII letters does not change the length.
  EXPECT_EQ(plan.basePath + "_resized",
            c.outputPath.substr(0, c.outputPath.size() - c.extension.size()));
  EXPECT_EQ(Units(plan.mimeType), c.mimeType);
}

INSTANTIATE_TEST_SUITE_P(Table, PlanOutputTest, testing::ValuesIn(kPlanCases));

TEST(PlanOutputTest, WideCopiesHoldThePathsAsUtf16) {
  const OutputPlan plan = PlanOutput("/photos/caf\xC3\xA9 \xF0\x9F\x93\xB7.jpg");
  EXPECT_EQ(Units(plan.wideInputPath), u"/photos/café 📷.jpg");
  EXPECT_EQ(Units(plan.wideOutputPath), u"/photos/café 📷_resized.jpg");
  // The length counts UTF-16 units, not characters or bytes: the camera takes two units, so this
  // path has 19 units for 22 bytes of UTF-8.
  EXPECT_EQ(SysStringLen(plan.wideInputPath), std::u16string(u"/photos/café 📷.jpg").size());
}

TEST(PlanOutputTest, NonUtf8NameRoundTripsThroughTheWideCopy) {
  // Latin-1 "é" (0xE9) alone is not valid UTF-8; file names on Linux may hold it anyway.
  const std::string dropped = "/photos/caf\xE9\xFF.png";
  const OutputPlan plan = PlanOutput(dropped);
  // The two stray bytes become 0xDCE9 and 0xDCFF, one unit each.
  EXPECT_EQ(Units(plan.wideInputPath), u"/photos/caf\xDCE9\xDCFF.png");

  // The way back matters as much: narrowing either wide copy must give the exact bytes of the file
  // name, or the file could not be found under it.
  for (const auto& [wide, bytes] :
       {std::pair{plan.wideInputPath, dropped}, std::pair{plan.wideOutputPath, plan.outputPath}}) {
    char back[256] = {};
    // Length -1 converts the terminator too, so back can be read as a C string.
    const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, back, sizeof back, nullptr, nullptr);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(back), bytes);
  }
}

TEST(PlanOutputTest, EmptyPathGivesAnEmptyPlanWithoutFailing) {
  const OutputPlan plan = PlanOutput("");
  EXPECT_EQ(plan.outputPath, "_resized");
  // An empty path must still give an allocated string holding just its terminator; the check stops
  // the test before the next line reads through a null pointer.
  ASSERT_NE(plan.wideInputPath, nullptr);
  EXPECT_EQ(plan.wideInputPath[0], 0);
}

}  // namespace
