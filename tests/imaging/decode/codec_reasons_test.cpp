// A codec's reason for a failure reaches the caller: memory libjpeg could not get is
// OutOfMemory, whichever of its objects asked, and a second decode that cannot start again
// says why instead of a generic failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csetjmp>

#include "platform/gdiplus/libjpeg/jpeg_errors.h"
#include "tests/imaging/fixtures/decode_fixtures.h"
#include "tests/support/whole_image_decode.h"
// clang-format off
#include <jerror.h>  // after jpeglib.h
// clang-format on

namespace decode_test {
namespace {

// libjpeg reports an error from inside one of its calls; this stands for that call.
Status FailInside(jpeg_decompress_struct& cinfo, gdiplus::JpegErrorHandler& errors, int code) {
  if (setjmp(errors.jump)) return gdiplus::StatusOfJpegError(errors, GenericError);
  ERREXIT(&cinfo, code);
  return Ok;  // not reached: ERREXIT does not return
}

TEST(JpegErrors, OutOfMemoryIsKeptAndEveryOtherErrorIsTheCallersMeaning) {
  struct Case {
    int code;
    Status expected;
  };
  for (const Case& c :
       {Case{JERR_OUT_OF_MEMORY, OutOfMemory}, Case{JERR_BAD_HUFF_TABLE, GenericError},
        Case{JERR_FILE_WRITE, GenericError}}) {
    jpeg_decompress_struct cinfo{};
    gdiplus::JpegErrorHandler errors{};
    gdiplus::InstallJpegErrorHandler(cinfo, errors);
    jpeg_create_decompress(&cinfo);
    EXPECT_EQ(FailInside(cinfo, errors, c.code), c.expected) << c.code;
    jpeg_destroy_decompress(&cinfo);
  }
}

TEST(JpegDecoder, ASecondDecodeOfAFileCutShortSinceSaysWhyItCannotStart) {
  TempDir dir;
  JpegSpec spec;
  spec.width = spec.height = 32;
  spec.pixels = RgbPixels(32, 32, [](std::uint32_t, std::uint32_t) { return kRed; });
  const std::string path = dir.Write("cut.jpg", MakeJpeg(spec));
  std::unique_ptr<gdiplus::Decoder> decoder;
  ASSERT_EQ(gdiplus::OpenDecoder(path, decoder), Ok);
  gdiplus::RgbImage image;
  ASSERT_EQ(test_support::DecodeWhole(*decoder, image, 32, 32), Ok);
  // The open file loses all but its first bytes: its header can no longer be read.
  ASSERT_EQ(truncate(path.c_str(), 3), 0);
  EXPECT_EQ(test_support::DecodeWhole(*decoder, image, 32, 32), UnknownImageFormat);
}

}  // namespace
}  // namespace decode_test
