// What a copy inherits from its source through the whole single-file path: its colours as a
// colour-managed viewer shows them (the embedded profile kept or converted through), and no
// wider read permission than the source's. (The resolution turned with the picture is checked
// with the orientations in resize_image_file_test.cpp.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "imaging/image_resize.h"
#include "imaging/imaging_library.h"
#include "resize/output_plan.h"
#include "tests/imaging/fixtures/gdiplus_test_support.h"
#include "tests/support/colour_fixtures.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace cf = colour_fixtures;
namespace fs = std::filesystem;

// Starts imaging once for each suite and gives each test a scratch folder of its own. The derived
// fixtures share the one static token, which works because gtest runs suites one after another and
// shuts each down before it starts the next.
class CopyTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    GdiplusStartupInput input{};
    ASSERT_TRUE(StartImaging(input, token_));
  }
  static void TearDownTestSuite() { ShutdownImaging(true, token_); }

  // Returns the path the plan chose whether or not a file appeared there, so a test that needs the
  // copy checks for it.
  std::string Resize(const std::string& source, ResizeSettings settings = {64, 64, 1}) {
    const OutputPlan plan = PlanOutput(source);
    ResizeImageFile(plan, settings);
    return plan.outputPath;
  }

  static inline ULONG_PTR token_ = 0;
  test_support::ScratchFolder scratch_;
};

// ---- colours ----------------------------------------------------------------------------------

using Writer = void (*)(const std::string&, const cf::Picture&, const cf::Bytes&);

// The profile is a function and not its bytes, so that the constants below build or read no
// profile while the program is still starting; a test calls it when it needs the bytes.
struct ProfileKind {
  const char* name;
  cf::Space space;
  cf::Bytes (*profile)();
};

const ProfileKind kP3{"Display P3", cf::Space::kRgb, cf::DisplayP3};
const ProfileKind kAdobe{"Adobe RGB", cf::Space::kRgb, cf::AdobeRgb};
const ProfileKind kGrey{"grey 1.8", cf::Space::kGrey, cf::Grey18};
const ProfileKind kCmyk{"CMYK", cf::Space::kCmyk,
                        [] { return cf::ReadFile(cf::kCmykProfilePath); }};

// One source and what its copy must be. sourceFormat only names the case in messages, while write
// decides what the file really holds, so the two have to be changed together. The limits are
// colour differences between the wanted patches and the copy's.
struct ColourCase {
  const ProfileKind* kind;
  const char* sourceFormat;
  Writer write;
  const char* copyExtension;  // the copy's format: JPEG, PNG and TIFF carry an RGB profile
  bool copyCarriesProfile;
  double meanLimit;
  double worstLimit;
};

// gtest finds this by the argument's namespace and uses it to name a failing case; without it the
// struct would be printed as raw bytes.
void PrintTo(const ColourCase& c, std::ostream* out) {
  *out << c.kind->name << " " << c.sourceFormat << " into " << c.copyExtension;
}

class ColourCopyTest : public CopyTest, public testing::WithParamInterface<ColourCase> {};

// Writes the patches with the profile embedded, resizes them and compares colours in Lab. That
// judges a copy which keeps the profile and one converted to sRGB by the same measure, although
// their pixel values differ.
TEST_P(ColourCopyTest, LooksLikeItsSourceInAColourManagedViewer) {
  const ColourCase& c = GetParam();
  // Without a profile the source would be an unlabelled picture, and the comparisons below would
  // mean nothing.
  ASSERT_FALSE(c.kind->profile().empty()) << "profile of " << c.kind->name;
  const cf::Bytes icc = c.kind->profile();
  // The content's format and the name's may differ: the name decides the copy's format.
  const std::string source = scratch_ / (std::string("patches") + c.copyExtension);
  c.write(source, cf::PatchPicture(c.kind->space), icc);

  const std::string copy = Resize(source);
  ASSERT_TRUE(fs::exists(copy));

  // Checked both ways: a source profile left on pixels already converted to sRGB would make a
  // viewer convert them a second time.
  EXPECT_EQ(!cf::EmbeddedProfileOf(copy).empty(), c.copyCarriesProfile);
  if (c.copyCarriesProfile) {
    // Having some profile is not enough, it must be the source's byte for byte.
    EXPECT_EQ(cf::EmbeddedProfileOf(copy), icc);
  }
  // The wanted colours come from the patches' space and the profile, not from the source file, so
  // what is lost in writing the source counts towards the limits too.
  const std::vector<cf::Lab> want = cf::SourceColours(c.kind->space, icc);
  const cf::ColourError error = cf::DeltaE76(want, cf::CopyColours(copy, want.size()));
  EXPECT_LE(error.mean, c.meanLimit);
  EXPECT_LE(error.worst, c.worstLimit);
}

// The flag says whether the copy carries the profile; the two numbers are the mean and worst
// limits, 3 and 6 for CMYK sources and 1 and 3 for the others. The second case, for example,
// writes JPEG content to patches.png and wants Display P3's own bytes in the copy, with a mean
// error of at most 1 and no patch off by more than 3.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ColourCopyTest,
    testing::Values(
        // An RGB profile is carried where the format holds one, else the pixels go to sRGB.
        ColourCase{&kP3, "JPEG", cf::WriteJpeg, ".jpg", true, 1, 3},
        ColourCase{&kP3, "JPEG", cf::WriteJpeg, ".png", true, 1, 3},
        ColourCase{&kP3, "JPEG", cf::WriteJpeg, ".tif", true, 1, 3},
        ColourCase{&kP3, "JPEG", cf::WriteJpeg, ".gif", false, 1, 3},
        ColourCase{&kP3, "JPEG", cf::WriteJpeg, ".bmp", false, 1, 3},
        ColourCase{&kAdobe, "JPEG", cf::WriteJpeg, ".jpg", true, 1, 3},
        ColourCase{&kAdobe, "JPEG", cf::WriteJpeg, ".png", true, 1, 3},
        ColourCase{&kAdobe, "JPEG", cf::WriteJpeg, ".tif", true, 1, 3},
        ColourCase{&kAdobe, "JPEG", cf::WriteJpeg, ".gif", false, 1, 3},
        ColourCase{&kAdobe, "JPEG", cf::WriteJpeg, ".bmp", false, 1, 3},
        // Each decoder reads its format's profile.
        ColourCase{&kP3, "PNG", cf::WritePng, ".png", true, 1, 3},
        ColourCase{&kAdobe, "PNG", cf::WritePng, ".gif", false, 1, 3},
        ColourCase{&kAdobe, "TIFF", cf::WriteTiff, ".tif", true, 1, 3},
        ColourCase{&kP3, "TIFF", cf::WriteTiff, ".jpg", true, 1, 3},
        ColourCase{&kP3, "BMP", cf::WriteBmpV5, ".bmp", false, 1, 3},
        ColourCase{&kAdobe, "BMP", cf::WriteBmpV5, ".png", true, 1, 3},
        // Grey and CMYK pictures become RGB copies, converted to sRGB through their profile.
        ColourCase{&kGrey, "JPEG", cf::WriteJpeg, ".jpg", false, 1, 3},
        ColourCase{&kGrey, "PNG", cf::WritePng, ".png", false, 1, 3},
        ColourCase{&kGrey, "TIFF", cf::WriteTiff, ".gif", false, 1, 3},
        ColourCase{&kCmyk, "JPEG", cf::WriteJpeg, ".jpg", false, 3, 6},
        ColourCase{&kCmyk, "JPEG", cf::WriteJpeg, ".png", false, 3, 6},
        ColourCase{&kCmyk, "TIFF", cf::WriteTiff, ".jpg", false, 3, 6},
        ColourCase{&kCmyk, "TIFF", cf::WriteTiff, ".gif", false, 3, 6}));

// Colours described otherwise than by an embedded profile: PNG's gAMA and cHRM, and a camera's
// EXIF marking of Adobe RGB. The copy shows them as the equivalent profile would.
struct DescribedCase {
  const char* what;
  void (*write)(const std::string& path, const cf::Picture& picture);
  // The profile that means the same as the description. It only serves to work out the wanted
  // colours and is not given to the source.
  cf::Bytes (*equivalent)();
  const char* copyExtension;
  // Only the presence of a profile is tested, because the source embeds none whose bytes could be
  // compared.
  bool copyCarriesProfile;
};

void PrintTo(const DescribedCase& c, std::ostream* out) {
  *out << c.what << " into " << c.copyExtension;
}

// Gamma 1.8 (gAMA 1/1.8) with Adobe RGB's primaries and D65: far from sRGB in curve and gamut.
const cf::PngColourChunks kGamma18Wide{
    55556, spng_chrm{0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06}};
void WriteGamma18Wide(const std::string& path, const cf::Picture& picture) {
  cf::WritePngWithChunks(path, picture, {}, kGamma18Wide);
}
// Must state the same primaries and gamma as kGamma18Wide. PNG stores gamma times 100000, so
// 100000 / 55556 gives back about 1.79999, the value the chunk really holds and not the rounded
// 1.8.
cf::Bytes Gamma18Wide() {
  return cf::RgbProfile({{0.640, 0.330, 1}, {0.210, 0.710, 1}, {0.150, 0.060, 1}},
                        cmsBuildGamma(nullptr, 100000.0 / 55556));
}
// The missing cHRM leaves the primaries undescribed, so the expected profile has to fall back on
// sRGB's.
void WriteGamma18Only(const std::string& path, const cf::Picture& picture) {
  cf::WritePngWithChunks(path, picture, {}, {55556, std::nullopt});
}
// Differs from Gamma18Wide in the green primary alone: sRGB's 0.30, 0.60 in place of 0.21, 0.71.
cf::Bytes Gamma18Srgb() {
  return cf::RgbProfile({{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}},
                        cmsBuildGamma(nullptr, 100000.0 / 55556));
}
// The empty profile leaves the EXIF marking as the one sign that these pixels are Adobe RGB.
void WriteCameraAdobeRgb(const std::string& path, const cf::Picture& picture) {
  cf::WriteJpegWithExif(path, picture, {}, cf::CameraAdobeRgbExif());
}

class DescribedColourTest : public CopyTest, public testing::WithParamInterface<DescribedCase> {};

// The same comparison as for embedded profiles, except that the wanted colours come from the
// equivalent profile. The source takes the copy's extension here too, so the TIFF case lies in a
// file named patches.png.
TEST_P(DescribedColourTest, LooksAsTheEquivalentProfileWouldShowIt) {
  const DescribedCase& c = GetParam();
  const std::string source = scratch_ / (std::string("patches") + c.copyExtension);
  c.write(source, cf::PatchPicture(cf::Space::kRgb));
  const std::string copy = Resize(source);
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(!cf::EmbeddedProfileOf(copy).empty(), c.copyCarriesProfile);
  const std::vector<cf::Lab> want = cf::SourceColours(cf::Space::kRgb, c.equivalent());
  const cf::ColourError error = cf::DeltaE76(want, cf::CopyColours(copy, want.size()));
  EXPECT_LE(error.mean, 1);
  EXPECT_LE(error.worst, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Described, DescribedColourTest,
    testing::Values(
        DescribedCase{"gAMA 1/1.8 and wide cHRM", WriteGamma18Wide, Gamma18Wide, ".png", true},
        DescribedCase{"gAMA 1/1.8 and wide cHRM", WriteGamma18Wide, Gamma18Wide, ".jpg", true},
        DescribedCase{"gAMA 1/1.8 and wide cHRM", WriteGamma18Wide, Gamma18Wide, ".gif", false},
        DescribedCase{"gAMA 1/1.8 alone", WriteGamma18Only, Gamma18Srgb, ".bmp", false},
        DescribedCase{"camera Adobe RGB", WriteCameraAdobeRgb, cf::AdobeRgb, ".jpg", true},
        DescribedCase{"camera Adobe RGB", WriteCameraAdobeRgb, cf::AdobeRgb, ".tif", true},
        DescribedCase{"camera Adobe RGB", WriteCameraAdobeRgb, cf::AdobeRgb, ".bmp", false},
        DescribedCase{"camera Adobe RGB TIFF", cf::WriteCameraAdobeRgbTiff, cf::AdobeRgb, ".png",
                      true}));

// What most writers put beside plain sRGB pixels changes nothing: the copy is the very one of
// the unlabelled picture. An interoperability index other than Adobe RGB's gives no profile.
TEST_F(CopyTest, SrgbLabelsGiveTheCopyOfAnUnlabelledPicture) {
  const cf::Picture picture = cf::PatchPicture(cf::Space::kRgb);
  struct Labelled {
    const char* what;
    std::function<void(const std::string&)> write;
  };
  // 45455 is 100000 / 2.2 rounded up. The second case adds sRGB's own primaries, so that neither
  // chunk alone nor both together may count as a different colour space.
  const Labelled cases[] = {
      {"gAMA 1/2.2",
       [&](const std::string& p) {
         cf::WritePngWithChunks(p, picture, {}, {45455, std::nullopt});
       }},
      {"gAMA 1/2.2 and sRGB's cHRM",
       [&](const std::string& p) {
         cf::WritePngWithChunks(
             p, picture, {},
             {45455, spng_chrm{0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06}});
       }},
  };
  const std::string plain = scratch_ / "plain.png";
  cf::WritePngWithChunks(plain, picture, {}, {});
  const cf::Bytes plainCopy = cf::ReadFile(Resize(plain));
  for (const Labelled& c : cases) {
    const std::string labelled = scratch_ / "labelled.png";
    c.write(labelled);
    // Whole files are compared, so an embedded profile or a single changed pixel would show. The
    // sources have different names, so a copy may not hold anything that depends on its source's
    // name either.
    EXPECT_EQ(cf::ReadFile(Resize(labelled)), plainCopy) << c.what;
  }
  const std::string otherIndex = scratch_ / "r98.jpg";
  cf::WriteJpegWithExif(otherIndex, picture, {}, cf::CameraAdobeRgbExif("R98"));
  // This source is a JPEG and its copy cannot be held against the PNG's bytes; the absence of a
  // profile shows that the marking was not taken for Adobe RGB.
  EXPECT_TRUE(cf::EmbeddedProfileOf(Resize(otherIndex)).empty());
}

// A profile that cannot be used is no profile: the copy is the very one of the same picture
// without any.
struct UnusableProfile {
  const char* what;
  // The picture's space, not the profile's: "grey profile on RGB" pairs kRgb with a grey profile.
  cf::Space space;
  std::function<cf::Bytes()> profile;
};

void PrintTo(const UnusableProfile& c, std::ostream* out) { *out << c.what; }

class UnusableProfileTest : public CopyTest, public testing::WithParamInterface<UnusableProfile> {};

// Both sources hold the same pixels and differ only in the profile. Equal copies therefore mean
// that the profile neither changed a pixel nor was carried over.
TEST_P(UnusableProfileTest, IsIgnored) {
  const UnusableProfile& c = GetParam();
  const cf::Picture picture = cf::PatchPicture(c.space);
  const std::string plain = scratch_ / "plain.jpg";
  const std::string damaged = scratch_ / "damaged.jpg";
  cf::WriteJpeg(plain, picture, {});
  cf::WriteJpeg(damaged, picture, c.profile());

  const std::string plainCopy = Resize(plain);
  const std::string damagedCopy = Resize(damaged);
  // An unusable profile must not keep the copy from being made.
  ASSERT_TRUE(fs::exists(damagedCopy));
  EXPECT_EQ(cf::ReadFile(damagedCopy), cf::ReadFile(plainCopy));
}

// Cut inside the tag data the transform needs.
cf::Bytes Truncated(cf::Bytes bytes) {
  // Keeps half, but at most 1000 bytes, so that a large profile is cut early as well: 600 bytes
  // become 300, a million become 1000. The size field at the start still states the full length.
  bytes.resize(std::min<std::size_t>(bytes.size() / 2, 1000));
  return bytes;
}

// The header stays, the tags' data is overwritten.
cf::Bytes Scrambled(cf::Bytes bytes) {
  // The ICC header takes 128 bytes and the tag count 4 more, so overwriting starts with the tag
  // table at 132. The pattern is the same in every run; byte 132 becomes 4884 mod 256 = 20.
  for (std::size_t i = 132; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
  return bytes;
}

// A well-formed profile, but for a colour space that the RGB picture it is put on does not have.
// The null white point asks Little CMS for its default, D50.
cf::Bytes LabProfile() { return cf::SaveProfile(cmsCreateLab4Profile(nullptr)); }

INSTANTIATE_TEST_SUITE_P(
    Damaged, UnusableProfileTest,
    testing::Values(
        UnusableProfile{"truncated", cf::Space::kRgb, [] { return Truncated(cf::DisplayP3()); }},
        UnusableProfile{"scrambled tags", cf::Space::kRgb,
                        [] { return Scrambled(cf::AdobeRgb()); }},
        UnusableProfile{"no profile at all", cf::Space::kRgb, [] { return cf::Bytes(300, 0x5A); }},
        UnusableProfile{"a Lab profile", cf::Space::kRgb, LabProfile},
        UnusableProfile{"grey profile on RGB", cf::Space::kRgb, cf::Grey18},
        UnusableProfile{"RGB profile on grey", cf::Space::kGrey, cf::DisplayP3},
        UnusableProfile{"a size field of 0xFFFFFFFF", cf::Space::kRgb,
                        [] {
                          cf::Bytes icc = cf::AdobeRgb();
                          // An ICC profile opens with its own size in four bytes. All ones claim
                          // nearly 4 GiB, so a reader going by that field would run far beyond the
                          // real data.
                          std::fill(icc.begin(), icc.begin() + 4, 0xFF);
                          return icc;
                        }},
        UnusableProfile{"longer than its header says", cf::Space::kRgb,
                        [] {
                          cf::Bytes icc = cf::DisplayP3();
                          // The size field stays as it was, so now the data is 64 bytes longer
                          // than the header states: the mismatch of the case before, the other way
                          // round.
                          icc.insert(icc.end(), 64, 0x5A);
                          return icc;
                        }},
        UnusableProfile{"CMYK profile on RGB", cf::Space::kRgb,
                        [] { return cf::ReadFile(cf::kCmykProfilePath); }},
        // A CMYK picture keeps the conversion it has without a profile.
        UnusableProfile{"truncated CMYK profile", cf::Space::kCmyk,
                        [] { return Truncated(cf::ReadFile(cf::kCmykProfilePath)); }}));

// ---- which drawing hands the profile on -------------------------------------------------------

// The last image drawn over the whole bitmap gives it its profile; a drawing over part of it
// leaves the bitmap's as it was.
struct Drawing {
  const char* source;  // "p3" or "plain"
  // In the bitmap's pixels; x and y may be negative, and the rectangle may reach past the edges.
  INT x, y, width, height;
};

struct InheritanceCase {
  const char* what;
  // Drawn in this order onto one bitmap, so a later entry can replace the profile an earlier one
  // gave.
  std::vector<Drawing> drawings;
  bool copyCarriesP3;
};

void PrintTo(const InheritanceCase& c, std::ostream* out) { *out << c.what; }

class ProfileInheritanceTest : public gdiplus_test::StartedLibrary,
                               public testing::WithParamInterface<InheritanceCase> {
 protected:
  test_support::ScratchFolder scratch_;
};

// Draws the images onto a 64 by 64 bitmap, saves it as a JPEG and looks for Display P3's bytes in
// it. Both sources hold the same patches, so the embedded profile is what tells them apart.
TEST_P(ProfileInheritanceTest, FollowsTheLastDrawingOverTheWholeBitmap) {
  const cf::Bytes p3 = cf::DisplayP3();
  cf::WriteJpeg(scratch_ / "p3.jpg", cf::PatchPicture(cf::Space::kRgb), p3);
  cf::WriteJpeg(scratch_ / "plain.jpg", cf::PatchPicture(cf::Space::kRgb), {});
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromScan0(64, 64, 0, PixelFormat24bppRGB, nullptr, &bitmap), Ok);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
  for (const Drawing& d : GetParam().drawings) {
    GpImage* image = nullptr;
    const std::u16string path = gdiplus_test::Wide(scratch_ / (std::string(d.source) + ".jpg"));
    ASSERT_EQ(GdipLoadImageFromFile(path.c_str(), &image), Ok);
    EXPECT_EQ(GdipDrawImageRectI(graphics, image, d.x, d.y, d.width, d.height), Ok);
    // Disposed of before the bitmap is saved, so the drawing itself must have handed the profile
    // over; at saving there is no image left to ask.
    GdipDisposeImage(image);
  }
  const std::string copy = scratch_ / "copy.jpg";
  const CLSID jpeg = gdiplus_test::EncoderFor(u"image/jpeg");
  ASSERT_EQ(GdipSaveImageToFile(bitmap, gdiplus_test::Wide(copy).c_str(), &jpeg, nullptr), Ok);
  EXPECT_EQ(cf::EmbeddedProfileOf(copy) == p3, GetParam().copyCarriesP3);
  GdipDeleteGraphics(graphics);
  GdipDisposeImage(bitmap);
}

// "Past every edge" spans -8 to 72 and so covers 0 to 64 with room to spare, while 64 by 63 leaves
// just the bottom row bare, which is enough to count as a part. In the last case the plain image
// covers only 10 to 30 each way, so the earlier P3 stays.
INSTANTIATE_TEST_SUITE_P(
    Rule, ProfileInheritanceTest,
    testing::Values(InheritanceCase{"over the whole", {{"p3", 0, 0, 64, 64}}, true},
                    InheritanceCase{"past every edge", {{"p3", -8, -8, 80, 80}}, true},
                    InheritanceCase{"over part only", {{"p3", 0, 0, 64, 63}}, false},
                    InheritanceCase{"a plain image drawn over it",
                                    {{"p3", 0, 0, 64, 64}, {"plain", 0, 0, 64, 64}},
                                    false},
                    InheritanceCase{"a plain image drawn over part of it",
                                    {{"p3", 0, 0, 64, 64}, {"plain", 10, 10, 20, 20}},
                                    true}));

// ---- permissions ------------------------------------------------------------------------------

struct PermissionCase {
  mode_t source;
  // In force only while the copy is made.
  mode_t umask;
  mode_t earlierCopy;  // 0: none
  // In each case the source's read and write bits less those the umask takes away: 0755 keeps 0644
  // of 0666, and umask 022 removes nothing more; 0666 under 077 leaves 0600.
  mode_t copy;
};

class CopyPermissionTest : public CopyTest, public testing::WithParamInterface<PermissionCase> {};

TEST_P(CopyPermissionTest, IsNoWiderThanTheSource) {
  const PermissionCase& c = GetParam();
  const std::string source = scratch_ / "private.jpg";
  cf::WriteJpeg(source, cf::PatchPicture(cf::Space::kRgb), {});
  ASSERT_EQ(::chmod(source.c_str(), c.source), 0);
  // Spelled out because the earlier copy has to be there before the resize plans its output. It
  // must match the name the plan gives, or the earlier file would play no part in the test.
  const std::string expectedCopy = scratch_ / "private_resized.jpg";
  if (c.earlierCopy != 0) {
    cf::WriteFile(expectedCopy, {1, 2, 3});
    ASSERT_EQ(::chmod(expectedCopy.c_str(), c.earlierCopy), 0);
  }
  // The umask belongs to the whole process, so it is put back right after the resize, before any
  // check can leave the test. The modes above were set with chmod, which ignores it.
  const mode_t saved = ::umask(c.umask);
  const std::string copy = Resize(source);
  ::umask(saved);
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  // The mask drops the file type but keeps the set-id and sticky bits, so the copy may not have
  // those either.
  EXPECT_EQ(st.st_mode & 07777, c.copy);
  // The earlier copy is three bytes long, so anything larger was newly written.
  EXPECT_GT(st.st_size, 3) << "the earlier copy was replaced";
}

// The last two cases start with an earlier copy, one wider and one narrower than its source. In
// both, the mode must follow the source and not the file being replaced.
INSTANTIATE_TEST_SUITE_P(
    Modes, CopyPermissionTest,
    testing::Values(PermissionCase{0600, 022, 0, 0600}, PermissionCase{0644, 022, 0, 0644},
                    PermissionCase{0640, 027, 0, 0640}, PermissionCase{0666, 077, 0, 0600},
                    // Only the read and write bits: a copy is no program.
                    PermissionCase{0755, 022, 0, 0644}, PermissionCase{0600, 022, 0644, 0600},
                    PermissionCase{0644, 022, 0600, 0644}));

}  // namespace
