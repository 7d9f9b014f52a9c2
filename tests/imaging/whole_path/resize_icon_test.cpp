// Icon files through the whole single-file path: a dropped icon.ico gives icon_resized.ico,
// which holds JPEG data (the extension names no encoder), made from the largest entry, its
// transparent parts white.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "imaging/image_resize.h"
#include "imaging/imaging_library.h"
#include "resize/output_plan.h"
#include "tests/imaging/fixtures/ico_fixtures.h"

namespace decode_test {
namespace {

class ResizeIconTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    GdiplusStartupInput input{};
    ASSERT_TRUE(StartImaging(input, token_));
  }
  static void TearDownTestSuite() { ShutdownImaging(true, token_); }

  // The copy of `source`, decoded; checks that it is named and encoded as the contract says.
  Loaded ResizeIcon(const std::string& source, ResizeSettings settings) {
    const OutputPlan plan = PlanOutput(source);
    ResizeImageFile(plan, settings);
    EXPECT_EQ(plan.outputPath, dir_ / "icon_resized.ico");
    std::ifstream in(plan.outputPath, std::ios::binary);
    const std::string head(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(head.substr(0, 3), "\xFF\xD8\xFF") << "JPEG data";
    return Load(plan.outputPath);
  }

  static inline ULONG_PTR token_ = 0;
  TempDir dir_;
};

class ResizeIconKindTest : public ResizeIconTest, public testing::WithParamInterface<IconKind> {};

// 32 x 32, red on the left, transparent on the right: the copy is red and white.
TEST_P(ResizeIconKindTest, GivesAJpegCopyOverWhite) {
  IconPicture p;
  p.width = p.height = 32;
  p.colorAt = [](std::uint32_t, std::uint32_t) { return kRed; };
  p.alphaAt = [](std::uint32_t x, std::uint32_t) -> std::uint8_t { return x < 16 ? 255 : 0; };
  const std::string source =
      dir_.Write("icon.ico", MakeIco({Listed(MakeIconEntry(GetParam(), p), 32, 32)}));

  const Loaded copy = ResizeIcon(source, {64, 64, 1});
  ASSERT_EQ(copy.decode, Ok);
  EXPECT_EQ(copy.info.width, 64u);
  EXPECT_EQ(copy.info.height, 64u);
  EXPECT_TRUE(Near(PixelAt(copy.image, 8, 32), kRed, 24));
  EXPECT_TRUE(Near(PixelAt(copy.image, 56, 32), kWhite, 8));
}

std::string KindName(const testing::TestParamInfo<IconKind>& info) {
  static const char* const kNames[] = {"Png",   "Dib1",           "Dib4",       "Dib8",
                                       "Dib24", "Dib32WithAlpha", "Dib32Masked"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, ResizeIconKindTest,
                         testing::Values(IconKind::kPng, IconKind::kDib1, IconKind::kDib4,
                                         IconKind::kDib8, IconKind::kDib24, IconKind::kDib32Alpha,
                                         IconKind::kDib32Masked),
                         KindName);

// Icons as ImageMagick writes them: 32-bit DIB entries, and PNG for 256.
TEST_F(ResizeIconTest, ImageMagickIconsGiveTheirLargestEntry) {
  struct Case {
    const char* entries;
    Rgb left;
    Rgb right;
  };
  const Case cases[] = {
      {"-size 16x16 xc:red -size 48x48 xc:blue -size 32x32 xc:lime", kBlue, kBlue},
      {"-size 256x256 xc:blue -define icon:auto-resize=16,48,256", kBlue, kBlue},
      {"-size 64x64 xc:none -fill blue -draw 'rectangle 0,0 31,63' "
       "-define icon:auto-resize=16,48,256",
       kBlue, kWhite},
  };
  for (const Case& c : cases) {
    const std::string source = dir_ / "icon.ico";
    const std::string command = std::string("convert ") + c.entries + " '" + source + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Loaded copy = ResizeIcon(source, {80, 40, 0});
    ASSERT_EQ(copy.decode, Ok) << c.entries;
    EXPECT_EQ(copy.info.width, 80u);
    EXPECT_EQ(copy.info.height, 40u);
    EXPECT_TRUE(Near(PixelAt(copy.image, 4, 20), c.left, 24)) << c.entries;
    EXPECT_TRUE(Near(PixelAt(copy.image, 76, 20), c.right, 24)) << c.entries;
  }
}

}  // namespace
}  // namespace decode_test
