// The flat functions as the application and other callers use them: start-up, the encoder
// list, bitmaps, drawing and the statuses of refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/draw/drawing.h"
#include "platform/gdiplus/limits.h"
#include "tests/imaging/fixtures/decode_fixtures.h"
#include "tests/imaging/fixtures/gdiplus_test_support.h"

namespace {

using gdiplus::RgbImage;
using namespace gdiplus_test;

// ---- start-up ------------------------------------------------------------------------------

GdiplusStartupInput Input(UINT32 version) {
  // Only the version differs between the cases. Both suppress flags stay FALSE, which is what
  // allows the tests to pass a null output pointer to GdiplusStartup.
  return GdiplusStartupInput{version, nullptr, FALSE, FALSE};
}

// Probes the library's state through a call that needs no handle and is refused while nothing is
// started, so a false result can't come from a bad object.
bool Started() {
  UINT num = 0, size = 0;
  return GdipGetImageEncodersSize(&num, &size) == Ok;
}

// The refusals come before the one valid start, so Started() can show that none of them left the
// library half running. The null token and null input are tried with version 1, which leaves the
// null as the only possible reason for the refusal.
TEST(Startup, OnlyVersionOneStartsTheLibrary) {
  ULONG_PTR token = 0;
  for (UINT32 version : {0u, 2u, 0xFFFFFFFFu}) {
    const GdiplusStartupInput input = Input(version);
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), InvalidParameter) << version;
    EXPECT_FALSE(Started());
  }
  const GdiplusStartupInput input = Input(1);
  EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), InvalidParameter);
  EXPECT_EQ(GdiplusStartup(&token, nullptr, nullptr), InvalidParameter);
  EXPECT_FALSE(Started());

  ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
  EXPECT_TRUE(Started());
  GdiplusShutdown(token);
  EXPECT_FALSE(Started());
}

// Tokens have to be tracked one by one; a bare counter would not pass. With two starts the count
// is 2, the first shutdown makes it 1, and the repeated one would make it 0 and stop the library
// while `second` is still held.
TEST(Startup, TheLibraryStaysStartedUntilItsLastTokenIsShutDown) {
  const GdiplusStartupInput input = Input(1);
  ULONG_PTR first = 0, second = 0;
  ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
  ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
  EXPECT_NE(first, second);
  GdiplusShutdown(first);
  EXPECT_TRUE(Started());
  GdiplusShutdown(first);  // again: not a token any more
  GdiplusShutdown(12345);  // never handed out
  EXPECT_TRUE(Started());
  GdiplusShutdown(second);
  EXPECT_FALSE(Started());
}

// A run whose start-up failed must write nothing: every call refuses, whatever it is given.
TEST(Startup, EveryCallFailsWhileNotStarted) {
  // The state is shared by the whole process, so a token left behind by another case would make
  // every refusal below meaningless.
  ASSERT_FALSE(Started());
  // The sevens and nulls are sentinels: they are compared after the calls to show that a refused
  // call leaves its output parameters alone.
  UINT u = 7;
  REAL r = 7;
  GpImage* image = nullptr;
  GpBitmap* bitmap = nullptr;
  GpGraphics* graphics = nullptr;
  // Objects of a library that was started once, used after it shut down.
  const GdiplusStartupInput input = Input(1);
  ULONG_PTR token = 0;
  ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
  GpBitmap* leftover = MakeBitmap(4, 4);
  GpGraphics* leftoverGraphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(leftover, &leftoverGraphics), Ok);
  // The encoder's id has to be fetched before the shutdown, because the encoder list is itself
  // refused afterwards.
  const CLSID png = EncoderFor(u"image/png");
  GdiplusShutdown(token);

  ScratchFolder folder;
  // The same path serves the load and the save. No such file exists, yet the load must answer
  // GdiplusNotInitialized and not FileNotFound, so the state is checked ahead of the path.
  const std::u16string out = Wide(folder / "out.png");
  ImageCodecInfo codecs[5];
  // Braced initialisers run from left to right, so the index in a failure message is the
  // zero-based place of the call in this list. The delete and the dispose stand last, after the
  // calls that still use those handles.
  const Status results[] = {
      GdipGetImageEncodersSize(&u, &u),
      GdipGetImageEncoders(5, sizeof codecs, codecs),
      GdipLoadImageFromFile(out.c_str(), &image),
      GdipGetImageWidth(leftover, &u),
      GdipGetImageHeight(leftover, &u),
      GdipGetImageHorizontalResolution(leftover, &r),
      GdipGetImageVerticalResolution(leftover, &r),
      GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat24bppRGB, nullptr, &bitmap),
      GdipBitmapSetResolution(leftover, 72, 72),
      GdipGetImageGraphicsContext(leftover, &graphics),
      GdipSetInterpolationMode(leftoverGraphics, InterpolationModeHighQualityBicubic),
      GdipDrawImageRectI(leftoverGraphics, leftover, 0, 0, 4, 4),
      GdipSaveImageToFile(leftover, out.c_str(), &png, nullptr),
      GdipDeleteGraphics(leftoverGraphics),
      GdipDisposeImage(leftover),
  };
  for (std::size_t i = 0; i < std::size(results); ++i) {
    EXPECT_EQ(results[i], GdiplusNotInitialized) << "call " << i;
  }
  EXPECT_EQ(u, 7u);
  EXPECT_EQ(r, 7.0f);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_EQ(graphics, nullptr);
  EXPECT_TRUE(folder.Names().empty());

  // The two releases above were refused, so the library is started once more to let the leftover
  // objects go.
  ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
  GdipDeleteGraphics(leftoverGraphics);
  GdipDisposeImage(leftover);
  GdiplusShutdown(token);
}

// ---- the encoder list ------------------------------------------------------------------------

using EncoderList = StartedLibrary;

// The caller provides a single block that holds the records first and then the strings their
// pointers refer to. The case checks that layout byte by byte: nothing written past the reported
// size, each string terminated inside the block, and no string sharing bytes with another.
TEST_F(EncoderList, ListsFiveEncodersInOrderInsideTheReportedSize) {
  UINT num = 0, size = 0;
  ASSERT_EQ(GdipGetImageEncodersSize(&num, &size), Ok);
  ASSERT_EQ(num, 5u);
  ASSERT_GE(size, num * sizeof(ImageCodecInfo));
  // Guard bytes after the block catch a write beyond `size`.
  std::vector<std::uint8_t> block(size + 64, 0xA5);
  auto* codecs = reinterpret_cast<ImageCodecInfo*>(block.data());
  ASSERT_EQ(GdipGetImageEncoders(num, size, codecs), Ok);
  for (std::size_t i = size; i < block.size(); ++i) ASSERT_EQ(block[i], 0xA5) << "byte " << i;

  const std::u16string expected[] = {u"image/bmp", u"image/jpeg", u"image/gif", u"image/tiff",
                                     u"image/png"};
  // Pointer arithmetic on the record type gives the first byte after the five records, the lowest
  // address a string may have.
  const auto* stringsBegin = reinterpret_cast<const std::uint8_t*>(codecs + num);
  const auto* blockEnd = block.data() + size;
  // Each string lies after the records, ends inside the block, and no two overlap.
  std::vector<std::pair<const std::uint8_t*, const std::uint8_t*>> spans;
  std::set<std::string> clsids;
  for (UINT i = 0; i < num; ++i) {
    EXPECT_EQ(codecs[i].MimeType, expected[i]) << "encoder " << i;
    for (const WCHAR* text : {codecs[i].CodecName, codecs[i].FormatDescription,
                              codecs[i].FilenameExtension, codecs[i].MimeType}) {
      ASSERT_NE(text, nullptr);
      const auto* begin = reinterpret_cast<const std::uint8_t*>(text);
      ASSERT_GE(begin, stringsBegin);
      // The bound is tested before the character is read, so a string without a terminator stops
      // the walk at the block's edge. In that case the ASSERT_LE below ends the test before `*end`
      // is read outside the block.
      const WCHAR* end = text;
      while (reinterpret_cast<const std::uint8_t*>(end + 1) <= blockEnd && *end != 0) ++end;
      ASSERT_LE(reinterpret_cast<const std::uint8_t*>(end + 1), blockEnd);
      ASSERT_EQ(*end, 0) << "string of encoder " << i << " is not terminated inside the block";
      // The span is half open and includes the terminator, so two strings may touch but a shared
      // terminator would count as an overlap.
      spans.emplace_back(begin, reinterpret_cast<const std::uint8_t*>(end + 1));
    }
    // CLSID has no ordering of its own, so its raw bytes serve as the key. Five distinct ids leave
    // five entries in the set; a duplicate would leave four.
    clsids.insert(std::string(reinterpret_cast<const char*>(&codecs[i].Clsid), sizeof(CLSID)));
  }
  // Once sorted by start address, only neighbours need comparing: if each span ends no later than
  // the next begins, no two spans anywhere overlap. Spans at bytes 0 to 20 and 20 to 30 pass,
  // since 20 <= 20.
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first);
  EXPECT_EQ(clsids.size(), num);

  // The same again: the list is fixed.
  std::vector<std::uint8_t> again(size);
  auto* second = reinterpret_cast<ImageCodecInfo*>(again.data());
  ASSERT_EQ(GdipGetImageEncoders(num, size, second), Ok);
  for (UINT i = 0; i < num; ++i) {
    // Only the ids are compared. The records also hold pointers into their own block, so comparing
    // whole records would differ between two correct answers.
    EXPECT_EQ(std::memcmp(&codecs[i].Clsid, &second[i].Clsid, sizeof(CLSID)), 0);
  }
}

// The count has to match exactly, while the size is only a lower limit. The count that is one too
// high is paired with 256 spare bytes, so lack of room can't be the reason for its refusal. The
// block really has those spare bytes, which keeps the last, accepted call within memory the test
// owns.
TEST_F(EncoderList, RefusesAWrongCountOrTooSmallABlock) {
  UINT num = 0, size = 0;
  ASSERT_EQ(GdipGetImageEncodersSize(&num, &size), Ok);
  std::vector<std::uint8_t> block(size + 256, 0);
  auto* codecs = reinterpret_cast<ImageCodecInfo*>(block.data());
  EXPECT_EQ(GdipGetImageEncoders(num - 1, size, codecs), InvalidParameter);
  EXPECT_EQ(GdipGetImageEncoders(num + 1, size + 256, codecs), InvalidParameter);
  EXPECT_EQ(GdipGetImageEncoders(num, size - 1, codecs), InsufficientBuffer);
  EXPECT_EQ(GdipGetImageEncoders(num, 0, codecs), InsufficientBuffer);
  EXPECT_EQ(GdipGetImageEncoders(num, size, nullptr), InvalidParameter);
  EXPECT_EQ(GdipGetImageEncodersSize(nullptr, &size), InvalidParameter);
  EXPECT_EQ(GdipGetImageEncoders(num, size + 256, codecs), Ok) << "a larger block is fine";
}

// ---- bitmaps ---------------------------------------------------------------------------------

using Bitmaps = StartedLibrary;

TEST_F(Bitmaps, SizesItCannotOrMustNotProvideMakeNoBitmap) {
  // Both bounds derive from the library's own limits, so the cases follow when those change. The
  // division rounds down and the 1 takes the product past the limit: with a side of 100 and a
  // limit of 950 pixels, 950 / 100 + 1 is 10, and 100 * 10 = 1000 is too many.
  constexpr INT kSide = static_cast<INT>(gdiplus::limits::kMaxTargetSide);
  // A side within limits whose pixel count is not.
  constexpr INT kTall = static_cast<INT>(gdiplus::limits::kMaxTargetPixels / kSide + 1);
  struct Refused {
    INT width, height;
    Status status;  // a side <= 0 is no size; beyond the limits is more than is offered
  };
  // The smallest INT has no positive counterpart and the largest overflows when multiplied by
  // three bytes per pixel, so the sign and the limits have to be checked before any such
  // arithmetic.
  const Refused cases[] = {
      {0, 1, InvalidParameter},    {1, 0, InvalidParameter},
      {0, 0, InvalidParameter},    {-1, 5, InvalidParameter},
      {5, -1, InvalidParameter},   {std::numeric_limits<INT>::min(), 5, InvalidParameter},
      {kSide + 1, 1, OutOfMemory}, {1, kSide + 1, OutOfMemory},
      {kSide, kTall, OutOfMemory}, {std::numeric_limits<INT>::max(), 1, OutOfMemory},
  };
  for (const Refused& c : cases) {
    // Reset for each case, so that a handle written by one refused call can't be hidden by the
    // next.
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(
        GdipCreateBitmapFromScan0(c.width, c.height, 0, PixelFormat24bppRGB, nullptr, &bitmap),
        c.status)
        << c.width << "x" << c.height;
    EXPECT_EQ(bitmap, nullptr);
  }
}

// The accepted form is 24-bit RGB with stride 0 and no memory. A stride of 12 is the exact row
// size for 4 pixels of 3 bytes, and 48 bytes hold all 4 rows, so the second call is refused for
// bringing its own memory and not for wrong sizes. The third shows that a stride alone is refused
// too. A null output pointer is a caller's mistake and has a different status.
TEST_F(Bitmaps, OnlyLibraryOwned24BitRgbIsOffered) {
  GpBitmap* bitmap = nullptr;
  BYTE memory[48];
  EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, 0x0026200A /* 32bpp ARGB */, nullptr, &bitmap),
            NotImplemented);
  EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 12, PixelFormat24bppRGB, memory, &bitmap),
            NotImplemented);
  EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 12, PixelFormat24bppRGB, nullptr, &bitmap),
            NotImplemented);
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat24bppRGB, nullptr, nullptr),
            InvalidParameter);
}

TEST_F(Bitmaps, ANewBitmapIsWhiteAt96Dpi) {
  GpBitmap* bitmap = MakeBitmap(5, 3);
  UINT width = 0, height = 0;
  REAL x = 0, y = 0;
  EXPECT_EQ(GdipGetImageWidth(bitmap, &width), Ok);
  EXPECT_EQ(GdipGetImageHeight(bitmap, &height), Ok);
  EXPECT_EQ(GdipGetImageHorizontalResolution(bitmap, &x), Ok);
  EXPECT_EQ(GdipGetImageVerticalResolution(bitmap, &y), Ok);
  EXPECT_EQ(width, 5u);
  EXPECT_EQ(height, 3u);
  EXPECT_EQ(x, 96.0f);
  EXPECT_EQ(y, 96.0f);
  // The expected 45 bytes are 3 rows of 15, which also fixes that the rows read back here carry no
  // padding up to a multiple of four.
  EXPECT_EQ(PixelsOf(bitmap).pixels, std::vector<std::uint8_t>(5 * 3 * 3, 0xFF));
  EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
}

TEST_F(Bitmaps, ResolutionKeepsEachAxisAndRefusesNonsense) {
  GpBitmap* bitmap = MakeBitmap(2, 2);
  // The valid pair is set first and read back after the refusals. Each refused pair holds one
  // acceptable value, 10, so an axis stored before the other was checked would show up as 10 in
  // place of 300 or 72.5.
  ASSERT_EQ(GdipBitmapSetResolution(bitmap, 300.0f, 72.5f), Ok);
  const REAL nan = std::numeric_limits<REAL>::quiet_NaN();
  const REAL inf = std::numeric_limits<REAL>::infinity();
  for (const auto& [x, y] : {std::pair{0.0f, 10.0f}, std::pair{10.0f, -1.0f}, std::pair{nan, 10.0f},
                             std::pair{10.0f, inf}}) {
    EXPECT_EQ(GdipBitmapSetResolution(bitmap, x, y), InvalidParameter) << x << "," << y;
  }
  REAL x = 0, y = 0;
  GdipGetImageHorizontalResolution(bitmap, &x);
  GdipGetImageVerticalResolution(bitmap, &y);
  EXPECT_EQ(x, 300.0f);
  EXPECT_EQ(y, 72.5f);
  EXPECT_EQ(GdipBitmapSetResolution(nullptr, 1, 1), InvalidParameter);
  GdipDisposeImage(bitmap);
}

// The getters receive valid output pointers, so the null handle alone must cause the refusal. An
// empty path counts as a missing argument here, with the same status as a null one, and is not
// looked up as a file.
TEST_F(Bitmaps, NullHandlesAreRefusedWithoutACrash) {
  UINT u = 0;
  REAL r = 0;
  EXPECT_EQ(GdipDisposeImage(nullptr), InvalidParameter);
  EXPECT_EQ(GdipDeleteGraphics(nullptr), InvalidParameter);
  EXPECT_EQ(GdipGetImageWidth(nullptr, &u), InvalidParameter);
  EXPECT_EQ(GdipGetImageVerticalResolution(nullptr, &r), InvalidParameter);
  EXPECT_EQ(GdipGetImageGraphicsContext(nullptr, nullptr), InvalidParameter);
  EXPECT_EQ(GdipSetInterpolationMode(nullptr, InterpolationModeHighQualityBicubic),
            InvalidParameter);
  EXPECT_EQ(GdipDrawImageRectI(nullptr, nullptr, 0, 0, 1, 1), InvalidParameter);
  GpImage* image = nullptr;
  EXPECT_EQ(GdipLoadImageFromFile(nullptr, &image), InvalidParameter);
  EXPECT_EQ(GdipLoadImageFromFile(u"", &image), InvalidParameter);  // no path at all
  EXPECT_EQ(image, nullptr);
}

// ---- drawing ---------------------------------------------------------------------------------

// A decoder with a made-up header: what it was asked for, and what it hands back.
class FakeDecoder final : public gdiplus::Decoder {
 public:
  struct Request {
    std::uint32_t minWidth = 0, minHeight = 0;
  };
  // `request` may be null when the caller has no interest in it; otherwise it must outlive the
  // decoder, which writes through it. The header and the stored rows are passed separately and are
  // not checked against each other. `info_` is inherited and can't be named in the initialiser
  // list, hence the assignment in the body.
  FakeDecoder(gdiplus::ImageInfo info, RgbImage stored, Status result, Request* request)
      : stored_(std::move(stored)), result_(result), request_(request) {
    info_ = info;
  }
  // The request is recorded before the prepared result is looked at, so it is known even for a
  // decoder told to fail. On success the sink hears the stored size once through Begin, then gets
  // each row by Next, a copy and Commit, in that order. The stored size is sent whatever minimum
  // was asked for, and a refusal by Begin is passed on before any row is written.
  Status DecodeRows(gdiplus::RowSink& sink, std::uint32_t minWidth,
                    std::uint32_t minHeight) override {
    if (request_) *request_ = Request{minWidth, minHeight};
    if (result_ != Ok) return result_;
    if (const Status status = sink.Begin(stored_.width, stored_.height, 1); status != Ok) {
      return status;
    }
    for (std::uint32_t y = 0; y < stored_.height; ++y) {
      std::memcpy(sink.Next(1), stored_.row(y), stored_.stride());
      sink.Commit(true);
    }
    return Ok;
  }

 private:
  RgbImage stored_;
  Status result_;
  Request* request_;
};

// Stored 40 x 20: the left half red, the right half blue.
RgbImage HalvesAcross() {
  RgbImage image;
  image.width = 40;
  image.height = 20;
  // The size must be set before this line, as the stride depends on the width. The resize fills
  // with zeros, so the loop only has to write red and blue, and green stays 0.
  image.pixels.resize(image.stride() * image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      std::uint8_t* p = image.row(y) + 3 * x;
      p[0] = x < 20 ? 255 : 0;
      p[2] = x < 20 ? 0 : 255;
    }
  }
  return image;
}

// The same picture as a file, loaded through the flat API (and so read by a worker), at 300 x
// 150 dpi and tagged with `orientation`.
GpImage* HalvesImage(const ScratchFolder& folder, std::uint16_t orientation) {
  // The orientation is only a tag: the samples are stored as 40 x 20 whatever its value. It is
  // also part of the file name, so several variants can lie in one folder. The handle belongs to
  // the caller, who must dispose of it, and it is null if the load failed.
  decode_test::TiffPage page;
  page.width = 40;
  page.height = 20;
  page.orientation = orientation;
  page.resolution = decode_test::TiffResolution{300, 150, 2};
  page.samples = HalvesAcross().pixels;
  const std::string path = folder / ("halves" + std::to_string(orientation) + ".tif");
  decode_test::WriteTiff(path, {page});
  GpImage* image = nullptr;
  EXPECT_EQ(GdipLoadImageFromFile(Wide(path).c_str(), &image), Ok);
  return image;
}

// A PNG cut off at the start of its pixels: its header reads, and it does not draw.
GpImage* UndecodableImage(const ScratchFolder& folder) {
  decode_test::PngSpec spec;
  spec.width = 64;
  spec.height = 64;
  spec.samples.assign(64 * 64 * 3, 0x80);
  decode_test::Bytes png = decode_test::MakePng(spec);
  const std::string idat = "IDAT";
  const auto at = std::search(png.begin(), png.end(), idat.begin(), idat.end());
  EXPECT_NE(at, png.end());
  // `at` points to the chunk's type, after its length field. Four bytes of type and eight of data
  // are kept, while the length still promises the whole stream, so the decoder runs out of input
  // after a valid header.
  png.erase(at + 4 + 8, png.end());  // the chunk's header and a few bytes of its stream
  const std::string path = folder / "undecodable.png";
  WriteBytes(path, std::string(png.begin(), png.end()));
  GpImage* image = nullptr;
  // Loading has to succeed here, because the callers need a handle whose failure appears only when
  // it is drawn.
  EXPECT_EQ(GdipLoadImageFromFile(Wide(path).c_str(), &image), Ok);
  return image;
}

const std::uint8_t* PixelAt(GpBitmap* bitmap, std::uint32_t x, std::uint32_t y) {
  return PixelsOf(bitmap).row(y) + 3 * x;
}
bool Is(const std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return p[0] == r && p[1] == g && p[2] == b;
}

using Drawing = StartedLibrary;

// Orientation 6 (a quarter turn clockwise): the upright image is 20 x 40, red on top, and its
// horizontal resolution is the stored vertical one.
TEST_F(Drawing, ALoadedImageIsMeasuredAndDrawnUpright) {
  ScratchFolder folder;
  GpImage* image = HalvesImage(folder, 6);
  ASSERT_NE(image, nullptr);
  UINT width = 0, height = 0;
  REAL x = 0, y = 0;
  GdipGetImageWidth(image, &width);
  GdipGetImageHeight(image, &height);
  GdipGetImageHorizontalResolution(image, &x);
  GdipGetImageVerticalResolution(image, &y);
  EXPECT_EQ(width, 20u);
  EXPECT_EQ(height, 40u);
  EXPECT_EQ(x, 150.0f);
  EXPECT_EQ(y, 300.0f);

  GpBitmap* bitmap = MakeBitmap(10, 20);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
  ASSERT_EQ(GdipDrawImageRectI(graphics, image, 0, 0, 10, 20), Ok);
  // The drawing halves the upright 20 x 40 image, so its colour edge at row 20 falls at row 10 of
  // the target. Rows 2 and 17 lie far enough from it that filtering can't mix the two colours.
  EXPECT_TRUE(Is(PixelAt(bitmap, 5, 2), 255, 0, 0));
  EXPECT_TRUE(Is(PixelAt(bitmap, 5, 17), 0, 0, 255));
  GdipDeleteGraphics(graphics);
  GdipDisposeImage(bitmap);
  GdipDisposeImage(image);
}

// The decoder of a turned source is asked for twice the drawn size along the axes it stores.
TEST(DrawingRequest, ATurnedSourceIsDecodedAtTwiceTheDrawnSizeAlongItsStoredAxes) {
  // This case calls DrawStreamed directly with a decoder of its own, so it needs no started
  // library and can see the request that the flat functions keep hidden.
  FakeDecoder::Request request;
  gdiplus::ImageInfo info;
  info.width = 40;
  info.height = 20;
  info.orientation = 6;
  FakeDecoder decoder(info, HalvesAcross(), Ok, &request);
  RgbImage target;
  target.width = 10;
  target.height = 20;
  target.pixels.assign(target.stride() * target.height, 0xFF);
  ASSERT_EQ(gdiplus::DrawStreamed(decoder, target, 0, 0, 10, 20), Ok);
  EXPECT_EQ(request.minWidth, 40u);    // stored width = upright height 20, twice
  EXPECT_EQ(request.minHeight, 20u);   // stored height = upright width 10, twice
  // Index 15 is 3 * 5 + 0, the red byte of the pixel at x = 5, and index 17 in the line below is 3
  // * 5 + 2, the blue byte of the same column.
  EXPECT_EQ(target.row(2)[15], 255);   // red on top
  EXPECT_EQ(target.row(17)[17], 255);  // blue below
}

TEST_F(Drawing, EveryInterpolationModeIsAcceptedAndNothingElse) {
  GpBitmap* bitmap = MakeBitmap(2, 2);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
  // An enum can't be incremented, so the loop counts in INT and casts. The modes run from 0 to 7,
  // which makes the -1 and 8 below the nearest values on either side.
  for (INT mode = InterpolationModeDefault; mode <= InterpolationModeHighQualityBicubic; ++mode) {
    EXPECT_EQ(GdipSetInterpolationMode(graphics, static_cast<InterpolationMode>(mode)), Ok);
  }
  EXPECT_EQ(GdipSetInterpolationMode(graphics, static_cast<InterpolationMode>(-1)),
            InvalidParameter);
  EXPECT_EQ(GdipSetInterpolationMode(graphics, static_cast<InterpolationMode>(8)),
            InvalidParameter);
  GdipDeleteGraphics(graphics);
  GdipDisposeImage(bitmap);
}

// The image loads without trouble and its handle is valid, so the status is NotImplemented and not
// InvalidParameter, and the output handle stays null.
TEST_F(Drawing, OnlyABitmapCanBeDrawnOn) {
  ScratchFolder folder;
  GpImage* image = HalvesImage(folder, 1);
  GpGraphics* graphics = nullptr;
  EXPECT_EQ(GdipGetImageGraphicsContext(image, &graphics), NotImplemented);
  EXPECT_EQ(graphics, nullptr);
  GdipDisposeImage(image);
}

// A bitmap drawn into another, partly off its edges: the covered part takes the drawing, the
// rest stays white.
TEST_F(Drawing, ABitmapDrawnIntoABitmapIsClippedToIt) {
  // A single colour keeps its value under any scaling, so each covered pixel can be compared
  // exactly, with no tolerance for the filter.
  GpBitmap* source = MakeBitmap(4, 4, [](std::uint32_t, std::uint32_t, std::uint8_t* p) {
    p[0] = 10, p[1] = 200, p[2] = 30;
  });
  GpBitmap* target = MakeBitmap(12, 12);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(target, &graphics), Ok);
  ASSERT_EQ(GdipDrawImageRectI(graphics, source, -3, 6, 8, 20), Ok);
  for (std::uint32_t y = 0; y < 12; ++y) {
    for (std::uint32_t x = 0; x < 12; ++x) {
      // The rectangle starts at x = -3 and is 8 wide, so it covers columns -3 to 4, of which 0 to
      // 4 are visible. It starts at y = 6 and is 20 high, reaching row 25, of which 6 to 11 are
      // visible.
      const bool covered = x < 5 && y >= 6;
      EXPECT_TRUE(covered ? Is(PixelAt(target, x, y), 10, 200, 30)
                          : Is(PixelAt(target, x, y), 255, 255, 255))
          << x << "," << y;
    }
  }
  EXPECT_EQ(GdipDrawImageRectI(graphics, source, 0, 0, 0, 5), InvalidParameter);
  EXPECT_EQ(GdipDrawImageRectI(graphics, source, 0, 0, 5, -1), InvalidParameter);
  GdipDeleteGraphics(graphics);
  GdipDisposeImage(target);
  GdipDisposeImage(source);
}

// Source and target are the same pixels, so a draw that read rows it had already overwritten could
// spoil its own input. The checked columns 0 and 8 lie away from the edge at x = 4, where a filter
// may blend black and white.
TEST_F(Drawing, ABitmapCanBeDrawnIntoItself) {
  GpBitmap* bitmap = MakeBitmap(9, 7, [](std::uint32_t x, std::uint32_t, std::uint8_t* p) {
    p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x < 4 ? 0 : 255);
  });
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
  ASSERT_EQ(GdipDrawImageRectI(graphics, bitmap, 0, 0, 9, 7), Ok);
  EXPECT_TRUE(Is(PixelAt(bitmap, 0, 3), 0, 0, 0));
  EXPECT_TRUE(Is(PixelAt(bitmap, 8, 3), 255, 255, 255));
  GdipDeleteGraphics(graphics);
  GdipDisposeImage(bitmap);
}

TEST_F(Drawing, AContextOutlivingItsBitmapIsStillSafe) {
  GpBitmap* bitmap = MakeBitmap(3, 3);
  GpBitmap* source = MakeBitmap(3, 3);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
  // The bitmap's handle is given up while the context still refers to its pixels. The draw must
  // still succeed, so the context has to keep those pixels alive by itself until it is deleted.
  ASSERT_EQ(GdipDisposeImage(bitmap), Ok);
  EXPECT_EQ(GdipDrawImageRectI(graphics, source, 0, 0, 3, 3), Ok);
  EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
  GdipDisposeImage(source);
}

// A source that does not decode leaves a white bitmap; saving that would stand in for the
// picture, so the bitmap refuses to be saved and an older output stays as it was.
TEST_F(Drawing, ABitmapWhoseDrawingFailedIsNotSaved) {
  ScratchFolder folder;
  const std::string path = folder / "photo_resized.png";
  WriteBytes(path, "an earlier output");
  // The broken source gets a folder of its own, so the listing of `folder` below shows outputs and
  // nothing else.
  ScratchFolder sources;
  GpImage* image = UndecodableImage(sources);
  GpBitmap* bitmap = MakeBitmap(8, 4);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
  EXPECT_EQ(GdipDrawImageRectI(graphics, image, 0, 0, 8, 4), GenericError);
  EXPECT_EQ(Save(bitmap, path, u"image/png"), WrongState);
  // A second, unused name is refused as well, which shows that the refusal belongs to the bitmap
  // and not to the file that already exists at `path`.
  EXPECT_EQ(Save(bitmap, folder / "other.png", u"image/png"), WrongState);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"photo_resized.png"});
  // The listing proves only that the name is still there; reading the contents also rules out a
  // file that was opened and truncated before the refusal.
  const auto bytes = ReadBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "an earlier output");
  GdipDeleteGraphics(graphics);
  GdipDisposeImage(bitmap);
  GdipDisposeImage(image);
}

TEST_F(Drawing, ALoadedImageIsNotSavedAndAnUnknownEncoderIsRefused) {
  ScratchFolder folder;
  ScratchFolder sources;
  GpImage* image = HalvesImage(sources, 1);
  const CLSID png = EncoderFor(u"image/png");
  EXPECT_EQ(GdipSaveImageToFile(image, Wide(folder / "a.png").c_str(), &png, nullptr),
            NotImplemented);
  GpBitmap* bitmap = MakeBitmap(2, 2);
  CLSID unknown = png;
  // Flipping one byte of a real id gives one that differs from PNG's in its last place only, so a
  // lookup that compares just part of the id would wrongly accept it.
  unknown.Data4[7] ^= 0xFF;
  EXPECT_EQ(GdipSaveImageToFile(bitmap, Wide(folder / "b.png").c_str(), &unknown, nullptr),
            InvalidParameter);
  EXPECT_EQ(GdipSaveImageToFile(bitmap, Wide(folder / "c.png").c_str(), nullptr, nullptr),
            InvalidParameter);
  // None of the three refusals may leave even an empty file, so the arguments must be checked
  // before the output is created.
  EXPECT_TRUE(folder.Names().empty());
  GdipDisposeImage(bitmap);
  GdipDisposeImage(image);
}

TEST_F(Drawing, LoadingWhatIsNoImageGivesNoHandle) {
  ScratchFolder folder;
  WriteBytes(folder / "photo.jpg", "this is a text file, not a photo");
  // The contents decide the format, not the extension: text named .jpg is an unknown format, while
  // a name with no file behind it is FileNotFound. The empty name leaves the path of the folder
  // itself, which is answered like a missing file, unlike the wholly empty path that is refused as
  // an invalid argument.
  const std::pair<std::string, Status> cases[] = {
      {"photo.jpg", UnknownImageFormat}, {"missing.png", FileNotFound}, {"", FileNotFound}};
  for (const auto& [name, status] : cases) {
    GpImage* image = nullptr;
    EXPECT_EQ(GdipLoadImageFromFile(Wide(folder / name).c_str(), &image), status) << name;
    EXPECT_EQ(image, nullptr);
  }
}

}  // namespace
