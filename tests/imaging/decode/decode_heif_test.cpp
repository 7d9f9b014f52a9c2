// HEIC and AVIF: the kinds phones, cameras and browsers write (lossy, alpha, 10 and 12 bits,
// rotated and mirrored, sequences), their colours as profiles, their EXIF and XMP found, and
// damaged files giving nothing rather than a wrong picture.
#include <avif/avif.h>
#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gdiplus/colour/built_profile.h"
#include "platform/gdiplus/colour/colour_profile.h"
#include "platform/gdiplus/decode/heif/heif_grid.h"
#include "platform/gdiplus/file/source_file.h"
#include "platform/gdiplus/orientation.h"
#include "tests/imaging/colour/through_profile.h"
#include "tests/imaging/fixtures/heif_fixtures.h"

namespace decode_test {
namespace {

using Rgba = std::array<int, 4>;

const char* NameOf(HeifCodec codec) { return codec == HeifCodec::kHevc ? "heic" : "avif"; }

// Four flat quadrants (red, green, blue, yellow) on a picture of `width` x `height`.
Rgba QuadrantColour(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  static const Rgba kColours[4] = {
      {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
  return kColours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

HeifSpec QuadrantSpec(HeifCodec codec, std::uint32_t width, std::uint32_t height, int bitDepth) {
  HeifSpec spec;
  spec.codec = codec;
  spec.width = width;
  spec.height = height;
  spec.bitDepth = bitDepth;
  spec.rgba = RgbaSamples(width, height, bitDepth, [&](std::uint32_t x, std::uint32_t y) {
    return QuadrantColour(x, y, width, height);
  });
  return spec;
}

// A quadrant's centre, as stored.
Rgb CentreOf(const gdiplus::RgbImage& image, int quadrant) {
  const std::uint32_t x = quadrant % 2 == 0 ? image.width / 4 : image.width * 3 / 4;
  const std::uint32_t y = quadrant < 2 ? image.height / 4 : image.height * 3 / 4;
  return PixelAt(image, x, y);
}

Loaded LoadHeif(const TempDir& dir, const HeifSpec& spec) {
  const Bytes file = MakeHeif(spec);
  EXPECT_FALSE(file.empty()) << "the encoder wrote nothing";
  return LoadBytes(dir, file, std::string("picture.") + NameOf(spec.codec));
}

struct KindCase {
  const char* name;
  HeifCodec codec;
  int bitDepth;
  bool alpha;
};

class HeifKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(HeifKindTest, DecodesEachQuadrantToItsColourOverWhite) {
  const KindCase& c = GetParam();
  HeifSpec spec = QuadrantSpec(c.codec, 64, 48, c.bitDepth);
  spec.alpha = c.alpha;
  if (c.alpha) {
    // The blue quadrant fully transparent, the yellow one half.
    const unsigned max = (1u << c.bitDepth) - 1;
    for (std::uint32_t y = 24; y < 48; ++y) {
      for (std::uint32_t x = 0; x < 64; ++x) {
        spec.rgba[(y * 64 + x) * 4 + 3] = static_cast<std::uint16_t>(x < 32 ? 0 : (max + 1) / 2);
      }
    }
  }
  TempDir dir;
  const Loaded loaded = LoadHeif(dir, spec);
  ASSERT_EQ(loaded.open, Ok);
  ASSERT_EQ(loaded.decode, Ok);
  EXPECT_EQ(loaded.info.width, 64u);
  EXPECT_EQ(loaded.info.height, 48u);
  EXPECT_EQ(loaded.info.orientation, 1);
  // libheif's and libavif's default description is sRGB, which needs no profile.
  EXPECT_TRUE(loaded.info.profile.icc.empty());
  const Rgb expected[4] = {kRed, kGreen, c.alpha ? kWhite : kBlue,
                           c.alpha ? Rgb{255, 255, 127} : Rgb{255, 255, 0}};
  for (int q = 0; q < 4; ++q) {
    EXPECT_TRUE(Near(CentreOf(loaded.image, q), expected[q], 8)) << "quadrant " << q;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HeifKindTest,
                         ::testing::Values(KindCase{"HeicLossy", HeifCodec::kHevc, 8, false},
                                           KindCase{"HeicAlpha", HeifCodec::kHevc, 8, true},
                                           KindCase{"Heic10Bit", HeifCodec::kHevc, 10, false},
                                           KindCase{"AvifLossy", HeifCodec::kAv1, 8, false},
                                           KindCase{"AvifAlpha", HeifCodec::kAv1, 8, true},
                                           KindCase{"Avif10BitAlpha", HeifCodec::kAv1, 10, true},
                                           KindCase{"Avif12Bit", HeifCodec::kAv1, 12, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// 10-bit 7 is 1.75 in 8 bits: cutting the low bits would give 1. It is the green sample, the one
// plane of an RGB-coded picture that x265's lossless mode keeps exactly (red and blue may move
// by one, which changes nothing for 514 and 1023).
TEST(HeifDeepSamples, AreRoundedToTheNearest8BitValue) {
  for (HeifCodec codec : {HeifCodec::kHevc, HeifCodec::kAv1}) {
    HeifSpec spec;
    spec.codec = codec;
    spec.width = spec.height = 16;
    spec.bitDepth = 10;
    spec.lossless = true;
    for (int i = 0; i < 16 * 16; ++i) spec.rgba.insert(spec.rgba.end(), {514, 7, 1023, 1023});
    TempDir dir;
    const Loaded loaded = LoadHeif(dir, spec);
    ASSERT_EQ(loaded.open, Ok) << NameOf(codec);
    ASSERT_EQ(loaded.decode, Ok) << NameOf(codec);
    EXPECT_EQ(PixelAt(loaded.image, 8, 8), (Rgb{128, 2, 255})) << NameOf(codec);
  }
}

// The upright picture at (x, y) of a stored image with `orientation`.
Rgb UprightPixel(const gdiplus::RgbImage& stored, int orientation, std::uint32_t x,
                 std::uint32_t y) {
  const gdiplus::StoredAxes axes = gdiplus::AxesOf(orientation);
  std::uint32_t along = axes.transposed ? y : x;  // the stored x
  std::uint32_t down = axes.transposed ? x : y;   // the stored y
  if (axes.xReversed) along = stored.width - 1 - along;
  if (axes.yReversed) down = stored.height - 1 - down;
  return PixelAt(stored, along, down);
}

// libheif applies irot and imir itself when it decodes: its picture is the upright one that
// our AVIF decoder's orientation must give.
gdiplus::RgbImage LibheifPicture(const Bytes& file) {
  gdiplus::RgbImage out;
  heif_context* ctx = heif_context_alloc();
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  if (heif_context_read_from_memory_without_copy(ctx, file.data(), file.size(), nullptr).code ==
          heif_error_Ok &&
      heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok &&
      heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr)
              .code == heif_error_Ok) {
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    out.width = static_cast<std::uint32_t>(heif_image_get_width(image, heif_channel_interleaved));
    out.height = static_cast<std::uint32_t>(heif_image_get_height(image, heif_channel_interleaved));
    out.pixels.resize(std::size_t{out.width} * out.height * 3);
    for (std::uint32_t y = 0; y < out.height; ++y) {
      std::memcpy(out.pixels.data() + y * out.stride(), plane + y * stride, out.stride());
    }
  }
  heif_image_release(image);
  heif_image_handle_release(handle);
  heif_context_free(ctx);
  return out;
}

TEST(AvifTransforms, RotationAndMirroringBecomeTheOrientationLibheifShows) {
  for (int rotation = 0; rotation < 4; ++rotation) {
    for (int mirror : {-1, 0, 1}) {
      HeifSpec spec = QuadrantSpec(HeifCodec::kAv1, 48, 32, 8);
      spec.rotation = rotation;
      spec.mirror = mirror;
      const Bytes file = MakeHeif(spec);
      TempDir dir;
      const Loaded loaded = LoadBytes(dir, file, "turned.avif");
      ASSERT_EQ(loaded.decode, Ok);
      const gdiplus::RgbImage reference = LibheifPicture(file);
      const gdiplus::OrientedSize upright = gdiplus::UprightSize(loaded.info);
      ASSERT_EQ(upright.width, reference.width) << rotation << " " << mirror;
      ASSERT_EQ(upright.height, reference.height) << rotation << " " << mirror;
      for (int q = 0; q < 4; ++q) {
        const std::uint32_t x = q % 2 == 0 ? reference.width / 4 : reference.width * 3 / 4;
        const std::uint32_t y = q < 2 ? reference.height / 4 : reference.height * 3 / 4;
        EXPECT_TRUE(Near(UprightPixel(loaded.image, loaded.info.orientation, x, y),
                         PixelAt(reference, x, y), 8))
            << "irot " << rotation << ", imir " << mirror << ", quadrant " << q;
      }
    }
  }
}

// IFD0: Orientation 6 (a quarter turn), 300 x 150 dpi.
Bytes ExifTurnedAt300Dpi() {
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0, 4, 0};
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    Append(b, {static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(tag >> 8),
               static_cast<std::uint8_t>(type), 0, 1, 0, 0, 0, static_cast<std::uint8_t>(value),
               static_cast<std::uint8_t>(value >> 8), 0, 0});
  };
  entry(0x0112, 3, 6);
  entry(0x011A, 5, 62);
  entry(0x011B, 5, 70);
  entry(0x0128, 3, 2);
  Append(b, {0, 0, 0, 0});
  Append(b, {0x2C, 1, 0, 0, 1, 0, 0, 0});  // 300 / 1
  Append(b, {0x96, 0, 0, 0, 1, 0, 0, 0});  // 150 / 1
  return b;
}

TEST(HeifMetadata, ExifAndXmpAreFoundAndTheExifOrientationIsNotAppliedOnTop) {
  const Bytes exif = ExifTurnedAt300Dpi();
  const std::string xmpText =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta>";
  const Bytes xmp(xmpText.begin(), xmpText.end());
  // The item's TIFF structure straight after its offset field, or after the "Exif\0\0" that
  // writers copying a JPEG's APP1 leave before it.
  Bytes afterJpegHeader = {'E', 'x', 'i', 'f', 0, 0};
  afterJpegHeader.insert(afterJpegHeader.end(), exif.begin(), exif.end());
  for (HeifCodec codec : {HeifCodec::kHevc, HeifCodec::kAv1})
    for (const Bytes& item : {exif, afterJpegHeader}) {
      HeifSpec spec = QuadrantSpec(codec, 64, 32, 8);
      spec.exif = item;
      spec.xmp = xmp;
      TempDir dir;
      const Loaded loaded = LoadHeif(dir, spec);
      ASSERT_EQ(loaded.decode, Ok) << NameOf(codec);
      EXPECT_EQ(loaded.info.metadata.exif, exif) << NameOf(codec) << " " << item.size();
      EXPECT_EQ(loaded.info.metadata.xmp, xmp) << NameOf(codec);
      // Only irot and imir turn a HEIF picture; this one has neither.
      EXPECT_EQ(loaded.info.orientation, 1) << NameOf(codec);
      EXPECT_EQ(loaded.image.width, 64u) << NameOf(codec);
      EXPECT_FLOAT_EQ(loaded.info.dpiX, 300.0f) << NameOf(codec);
      EXPECT_FLOAT_EQ(loaded.info.dpiY, 150.0f) << NameOf(codec);
    }
}

TEST(HeifColour, NclxBecomesAProfileAndAnIccProfileIsCarriedAsItIs) {
  using namespace gdiplus::colour;
  const std::vector<std::uint8_t> adobe =
      BuildRgbProfile(AdobeRgbPrimaries(), GammaCurve(563.0 / 256), "Adobe RGB test");
  for (HeifCodec codec : {HeifCodec::kHevc, HeifCodec::kAv1}) {
    TempDir dir;
    HeifSpec p3 = QuadrantSpec(codec, 64, 32, 8);
    p3.nclx = Nclx{12, 13, 6, true};  // Display P3, as phones write it
    const Loaded displayP3 = LoadHeif(dir, p3);
    ASSERT_EQ(displayP3.open, Ok) << NameOf(codec);
    ASSERT_FALSE(displayP3.info.profile.icc.empty()) << NameOf(codec);
    // As built_profile_test.cpp has it for Display P3.
    EXPECT_TRUE(Near(ThroughProfile(displayP3.info.profile.icc, {180, 60, 60}), {196, 47, 54}, 2))
        << NameOf(codec);

    HeifSpec bt709 = QuadrantSpec(codec, 64, 32, 8);
    bt709.nclx = Nclx{1, 13, 1, true};
    EXPECT_TRUE(LoadHeif(dir, bt709).info.profile.icc.empty()) << NameOf(codec);

    HeifSpec icc = QuadrantSpec(codec, 64, 32, 8);
    icc.icc = adobe;
    const Loaded carried = LoadHeif(dir, icc);
    ASSERT_EQ(carried.open, Ok) << NameOf(codec);
    EXPECT_EQ(carried.info.profile.icc, adobe) << NameOf(codec);
  }
}

// HDR pictures as an SDR display shows them: HDR's reference white (203 cd/m²) is white.
TEST(HeifColour, PqAndHlgBecomeProfilesWithTheReferenceWhiteAsWhite) {
  struct Case {
    const char* name;
    int transfer;
    int signal;  // 8-bit grey
    int srgb;    // as the profile shows it
  };
  const Case cases[] = {
      {"PQ 203 cd/m2", 16, 148, 255},
      {"PQ 100 cd/m2", 16, 130, 186},
      {"HLG reference white", 18, 191, 255},
      {"HLG half signal", 18, 128, 137},
  };
  for (const Case& c : cases) {
    HeifSpec spec;
    spec.codec = HeifCodec::kAv1;
    spec.width = spec.height = 16;
    spec.lossless = true;
    spec.nclx = Nclx{1, c.transfer, 0, true};
    const auto v = static_cast<std::uint16_t>(c.signal);
    for (int i = 0; i < 16 * 16; ++i) spec.rgba.insert(spec.rgba.end(), {v, v, v, 255});
    TempDir dir;
    const Loaded loaded = LoadHeif(dir, spec);
    ASSERT_EQ(loaded.decode, Ok) << c.name;
    ASSERT_FALSE(loaded.info.profile.icc.empty()) << c.name;
    const Rgb shown = ThroughProfile(loaded.info.profile.icc, PixelAt(loaded.image, 8, 8));
    EXPECT_TRUE(Near(shown, {c.srgb, c.srgb, c.srgb}, 4)) << c.name;
  }
}

// Phones and large pictures come as grids of separately coded cells; each cell lands where
// the grid puts it.
TEST(AvifGrid, CellsAreComposedIntoOnePicture) {
  HeifSpec spec = QuadrantSpec(HeifCodec::kAv1, 128, 128, 8);
  spec.gridColumns = spec.gridRows = 2;
  const Bytes file = MakeHeif(spec);
  ASSERT_FALSE(file.empty());
  ASSERT_NE(std::string(file.begin(), file.end()).find("grid"), std::string::npos);
  TempDir dir;
  const Loaded loaded = LoadBytes(dir, file, "grid.avif");
  ASSERT_EQ(loaded.decode, Ok);
  ASSERT_EQ(loaded.image.width, 128u);
  const Rgb expected[4] = {kRed, kGreen, kBlue, {255, 255, 0}};
  for (int q = 0; q < 4; ++q) {
    EXPECT_TRUE(Near(CentreOf(loaded.image, q), expected[q], 8)) << "cell " << q;
  }
  const gdiplus::RgbImage reference = LibheifPicture(file);
  ASSERT_EQ(reference.width, 128u);
  int worst = 0;
  for (std::size_t i = 0; i < reference.pixels.size(); ++i) {
    worst = std::max(worst, std::abs(loaded.image.pixels[i] - reference.pixels[i]));
  }
  EXPECT_LE(worst, 3);
}

// Croppers and some cameras keep the whole coded picture and say in clap which part to show.
TEST(AvifCleanAperture, GivesTheCroppedPictureLibheifShows) {
  HeifSpec spec = QuadrantSpec(HeifCodec::kAv1, 64, 48, 8);
  spec.crop = {8, 4, 40, 32};  // reaching into all four quadrants, off centre
  const Bytes file = MakeHeif(spec);
  ASSERT_FALSE(file.empty());
  ASSERT_NE(std::string(file.begin(), file.end()).find("clap"), std::string::npos);
  TempDir dir;
  const Loaded loaded = LoadBytes(dir, file, "cropped.avif");
  ASSERT_EQ(loaded.open, Ok);
  ASSERT_EQ(loaded.decode, Ok);
  EXPECT_EQ(loaded.info.width, 40u);
  EXPECT_EQ(loaded.info.height, 32u);
  const gdiplus::RgbImage reference = LibheifPicture(file);
  ASSERT_EQ(reference.width, 40u);
  ASSERT_EQ(reference.height, 32u);
  // The quadrant boundaries at 32 and 24 of the whole are at 24 and 20 of the crop.
  const std::uint32_t points[4][2] = {{12, 10}, {32, 10}, {12, 26}, {32, 26}};
  const Rgb expected[4] = {kRed, kGreen, kBlue, {255, 255, 0}};
  for (int q = 0; q < 4; ++q) {
    const Rgb got = PixelAt(loaded.image, points[q][0], points[q][1]);
    EXPECT_TRUE(Near(got, expected[q], 8)) << "quadrant " << q;
    EXPECT_TRUE(Near(got, PixelAt(reference, points[q][0], points[q][1]), 8)) << "quadrant " << q;
  }
}

bool LibavifParses(const Bytes& file) {
  avifDecoder* decoder = avifDecoderCreate();
  decoder->strictFlags = AVIF_STRICT_DISABLED;
  const bool parsed = avifDecoderSetIOMemory(decoder, file.data(), file.size()) == AVIF_RESULT_OK &&
                      avifDecoderParse(decoder) == AVIF_RESULT_OK;
  avifDecoderDestroy(decoder);
  return parsed;
}

// libavif wants hdlr first in meta, as no other reader does; such files are read through
// libheif.
TEST(AvifRefusedByLibavif, IsReadThroughLibheif) {
  for (const bool alpha : {false, true}) {
    HeifSpec spec = QuadrantSpec(HeifCodec::kAv1, 64, 48, 8);
    spec.alpha = alpha;
    const Bytes file = SwapFirstMetaBoxes(MakeHeif(spec));
    ASSERT_FALSE(file.empty());
    ASSERT_FALSE(LibavifParses(file)) << "alpha " << alpha;
    TempDir dir;
    const Loaded loaded = LoadBytes(dir, file, "refused.avif");
    ASSERT_EQ(loaded.open, Ok) << "alpha " << alpha;
    ASSERT_EQ(loaded.decode, Ok) << "alpha " << alpha;
    EXPECT_EQ(loaded.info.width, 64u);
    const Rgb expected[4] = {kRed, kGreen, kBlue, {255, 255, 0}};
    for (int q = 0; q < 4; ++q) {
      EXPECT_TRUE(Near(CentreOf(loaded.image, q), expected[q], 8))
          << "alpha " << alpha << ", quadrant " << q;
    }
  }
}

// A HEIC whose picture data breaks off leaves blocks libde265 never decodes. They are white,
// and the same in every decode whatever earlier pictures left in memory.
TEST(HeicCutShort, GivesTheSameCopyEveryTimeWhiteWhereNothingWasDecoded) {
  HeifSpec spec;
  spec.width = 80;
  spec.height = 60;
  // Noise, so that the slice is long and cutting it leaves most blocks undecoded.
  std::uint32_t seed = 1;
  spec.rgba = RgbaSamples(80, 60, 8, [&](std::uint32_t, std::uint32_t) {
    seed = seed * 1103515245u + 12345u;
    const int v = static_cast<int>(seed >> 24);
    return Rgba{v, 255 - v, v / 2, 255};
  });
  const Bytes whole = MakeHeif(spec);
  const Bytes cut = CutHevcSlice(whole, 0.3);
  ASSERT_FALSE(cut.empty());
  // Other pictures first, of other sizes, so that the heap holds their pixels.
  HeifSpec other = QuadrantSpec(HeifCodec::kHevc, 96, 64, 8);
  const Bytes others[] = {MakeHeif(other), whole,
                          MakeHeif(QuadrantSpec(HeifCodec::kHevc, 80, 60, 8))};
  TempDir dir;
  std::vector<gdiplus::RgbImage> copies;
  for (const Bytes& before : others) {
    ASSERT_EQ(LoadBytes(dir, before, "before.heic").decode, Ok);
    const Loaded loaded = LoadBytes(dir, cut, "cut.heic");
    ASSERT_EQ(loaded.decode, Ok);
    copies.push_back(loaded.image);
  }
  for (std::size_t i = 1; i < copies.size(); ++i) {
    EXPECT_TRUE(copies[i].pixels == copies[0].pixels) << "decode " << i << " differs";
  }
  EXPECT_EQ(PixelAt(copies[0], 79, 59), kWhite);
  EXPECT_EQ(PixelAt(copies[0], 40, 50), kWhite);
}

// Grids are told apart before libavif parses the file (each tile's decoder then gets one
// thread); nothing else is taken for one.
TEST(HeifGrid, IsFoundFromTheItemBoxes) {
  HeifSpec grid = QuadrantSpec(HeifCodec::kAv1, 128, 128, 8);
  grid.gridColumns = grid.gridRows = 2;
  const Bytes gridFile = MakeHeif(grid);
  const struct {
    const char* name;
    Bytes file;
    bool isGrid;
  } cases[] = {
      {"AVIF grid", gridFile, true},
      {"AVIF", MakeHeif(QuadrantSpec(HeifCodec::kAv1, 64, 48, 8)), false},
      // libheif 1.15 writes even one picture as a grid of one tile.
      {"HEIC of libheif's", MakeHeif(QuadrantSpec(HeifCodec::kHevc, 64, 48, 8)), true},
      {"cut inside meta", Bytes(gridFile.begin(), gridFile.begin() + 200), false},
      {"not HEIF", Bytes(64, 0x55), false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    gdiplus::SourceFile file;
    ASSERT_EQ(gdiplus::SourceFile::Open(dir.Write("f.avif", c.file), file), Ok) << c.name;
    EXPECT_EQ(gdiplus::PrimaryItemIsGrid(file), c.isGrid) << c.name;
  }
}

// Phones store HEIC as grids of tiles, which are decoded a row of tiles at a time: each cell
// shows its tile, a tile named in several cells shows in each, the last column and row are cut
// to the output, and irot turns the whole; all as libheif composes it.
TEST(HeicGrid, StreamedRowByRowAsLibheifComposesIt) {
  const Rgba colours[] = {{220, 30, 30, 255},
                          {30, 200, 40, 255},
                          {40, 60, 220, 255},
                          {230, 220, 40, 255},
                          {120, 120, 120, 255}};
  std::vector<Bytes> tiles;
  for (const Rgba& c : colours) {
    HeifSpec tile;
    tile.width = tile.height = 64;
    // A flat colour with a dark dot in the top-left corner, so that a turned or moved tile shows.
    tile.rgba = RgbaSamples(64, 64, 8, [&](std::uint32_t x, std::uint32_t y) {
      return x < 16 && y < 16 ? Rgba{0, 0, 0, 255} : c;
    });
    tiles.push_back(MakeHeif(tile));
    ASSERT_FALSE(tiles.back().empty());
  }
  const struct {
    const char* name;
    HeicGridSpec spec;
  } cases[] = {
      {"2 x 2", {tiles, {0, 1, 2, 3}, 2, 2, 128, 128}},
      {"last column and row cut", {tiles, {0, 1, 2, 3, 4, 0}, 3, 2, 160, 100}},
      {"one tile repeated", {tiles, {4, 4, 4, 4, 1, 4, 4, 4, 4, 4, 4, 4}, 4, 3, 256, 192}},
      {"turned", {tiles, {0, 1, 2, 3, 4, 0}, 3, 2, 192, 128, 1}},
  };
  for (const auto& c : cases) {
    const Bytes file = MakeHeicGrid(c.spec);
    ASSERT_FALSE(file.empty()) << c.name;
    const gdiplus::RgbImage reference = LibheifPicture(file);
    ASSERT_GT(reference.width, 0u) << c.name;
    TempDir dir;
    const Loaded loaded = LoadBytes(dir, file, "grid.heic");
    ASSERT_EQ(loaded.decode, Ok) << c.name;
    EXPECT_EQ(loaded.info.width, c.spec.width) << c.name;
    EXPECT_EQ(loaded.info.height, c.spec.height) << c.name;
    const gdiplus::OrientedSize upright = gdiplus::UprightSize(loaded.info);
    ASSERT_EQ(upright.width, reference.width) << c.name;
    ASSERT_EQ(upright.height, reference.height) << c.name;
    int worst = 0;
    for (std::uint32_t y = 0; y < reference.height; ++y) {
      for (std::uint32_t x = 0; x < reference.width; ++x) {
        const Rgb got = UprightPixel(loaded.image, loaded.info.orientation, x, y);
        const Rgb want = PixelAt(reference, x, y);
        worst = std::max(
            {worst, std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
      }
    }
    EXPECT_LE(worst, 3) << c.name;
  }
}

// An AVIF grid whose dimg names one tile in two cells.
TEST(AvifGrid, ATileNamedTwiceShowsInBothCells) {
  HeifSpec spec = QuadrantSpec(HeifCodec::kAv1, 128, 64, 8);
  spec.gridColumns = 2;
  spec.gridRows = 1;
  Bytes file = MakeHeif(spec);
  const std::string text(file.begin(), file.end());
  const std::size_t dimg = text.find("dimg");
  ASSERT_NE(dimg, std::string::npos);
  // from (2 bytes), count (2), then the cells' items: the second cell takes the first's.
  const std::size_t cells = dimg + 4 + 4;
  file[cells + 2] = file[cells];
  file[cells + 3] = file[cells + 1];
  TempDir dir;
  const Loaded loaded = LoadBytes(dir, file, "repeated.avif");
  ASSERT_EQ(loaded.decode, Ok);
  ASSERT_EQ(loaded.image.width, 128u);
  // The left cell's red and blue, on the right too.
  EXPECT_TRUE(Near(PixelAt(loaded.image, 96, 16), kRed, 8));
  EXPECT_TRUE(Near(PixelAt(loaded.image, 96, 48), kBlue, 8));
}

TEST(AvifSequence, ShowsItsFirstFrame) {
  HeifSpec spec;
  spec.codec = HeifCodec::kAv1;
  spec.width = spec.height = 32;
  spec.rgba = RgbaSamples(32, 32, 8, [](std::uint32_t, std::uint32_t) {
    return Rgba{255, 0, 0, 255};
  });
  spec.laterFrames = {{0, 0, 255, 255}, {0, 255, 0, 255}};
  const Bytes file = MakeHeif(spec);
  ASSERT_FALSE(file.empty());
  // A sequence: no primary item, only a track.
  ASSERT_NE(std::string(file.begin(), file.begin() + 32).find("avis"), std::string::npos);
  TempDir dir;
  const Loaded loaded = LoadBytes(dir, file, "sequence.avif");
  ASSERT_EQ(loaded.decode, Ok);
  EXPECT_TRUE(Near(PixelAt(loaded.image, 16, 16), kRed, 8));
}

// Damaged files: cut short anywhere, or claiming a huge picture over a few bytes. They give
// nothing, or the picture their data holds, never one of the size a lying header claims.
TEST(HeifDamage, CutOrLyingFilesGiveNothingOrThePictureTheirDataHolds) {
  for (HeifCodec codec : {HeifCodec::kHevc, HeifCodec::kAv1}) {
    const Bytes whole = MakeHeif(QuadrantSpec(codec, 64, 48, 8));
    ASSERT_FALSE(whole.empty());
    std::vector<std::pair<std::string, Bytes>> damaged;
    damaged.push_back({"half", Bytes(whole.begin(), whole.begin() + whole.size() / 2)});
    damaged.push_back({"last bytes", Bytes(whole.begin(), whole.end() - 8)});
    damaged.push_back({"ftyp only", Bytes(whole.begin(), whole.begin() + 32)});
    // The image's spatial extent claims 16383 x 16383; the picture data is what it was.
    Bytes huge = whole;
    const std::string text(huge.begin(), huge.end());
    const std::size_t ispe = text.find("ispe");
    ASSERT_NE(ispe, std::string::npos);
    for (std::size_t at : {ispe + 8, ispe + 12}) {
      huge[at] = 0, huge[at + 1] = 0, huge[at + 2] = 0x3F, huge[at + 3] = 0xFF;
    }
    damaged.push_back({"huge extent", huge});
    damaged.push_back({"huge extent, cut", Bytes(huge.begin(), huge.begin() + ispe + 64)});
    for (const auto& [name, bytes] : damaged) {
      TempDir dir;
      std::unique_ptr<gdiplus::Decoder> decoder;
      const std::string path = dir.Write(std::string("damaged.") + NameOf(codec), bytes);
      if (gdiplus::OpenDecoder(path, decoder) != Ok) continue;
      const bool claimedSize = decoder->info().width == 16383 || decoder->info().height == 16383;
      // Rows go nowhere: a picture of the claimed size is not held in the test.
      struct Discard final : gdiplus::RowSink {
        std::vector<std::uint8_t> band;
        std::uint32_t width = 0;
        Status Begin(std::uint32_t w, std::uint32_t, std::uint32_t rows) override {
          width = w;
          band.resize(std::size_t{w} * 3 * rows);
          return Ok;
        }
        std::uint8_t* Next(std::uint32_t) override { return band.data(); }
        void Commit(bool) override {}
        std::size_t Stride() const override { return std::size_t{width} * 3; }
      } sink;
      const Status status = decoder->Decode(sink, 1, 1);
      if (claimedSize) {
        EXPECT_NE(status, Ok) << NameOf(codec) << ", " << name;
      }
    }
  }
}

}  // namespace
}  // namespace decode_test
