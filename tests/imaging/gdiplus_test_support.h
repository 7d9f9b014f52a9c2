// Shared by the imaging layer's own tests: a started library, scratch folders, paths as the
// layer receives them, and bitmaps with known pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/draw/drawing.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/guarded_call.h"
#include "platform/gdiplus/objects/bitmap.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/status_print.h"

namespace gdiplus_test {

// Starts the layer for one test and shuts it down after.
class StartedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    GdiplusStartupInput input{1, nullptr, FALSE, FALSE};
    ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
  }
  void TearDown() override { GdiplusShutdown(token_); }

 private:
  ULONG_PTR token_ = 0;
};

using test_support::ScratchFolder;

// The UTF-16 copy of a path, made the way the application makes it.
inline std::u16string Wide(const std::string& bytes) {
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.c_str(), -1, nullptr, 0);
  std::u16string units(static_cast<std::size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.c_str(), -1, units.data(), n);
  units.resize(units.empty() ? 0 : units.size() - 1);
  return units;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

// The class id the layer lists for a MIME type (fails the test if there is none).
inline CLSID EncoderFor(const std::u16string& mime) {
  UINT num = 0;
  UINT size = 0;
  EXPECT_EQ(GdipGetImageEncodersSize(&num, &size), Ok);
  std::vector<std::uint8_t> block(size);
  auto* codecs = reinterpret_cast<ImageCodecInfo*>(block.data());
  EXPECT_EQ(GdipGetImageEncoders(num, size, codecs), Ok);
  for (UINT i = 0; i < num; ++i) {
    if (codecs[i].MimeType == mime) return codecs[i].Clsid;
  }
  ADD_FAILURE() << "no encoder listed for this MIME type";
  return CLSID{};
}

// The pixels behind a bitmap handle, for tests that need to set or read them directly.
inline gdiplus::RgbImage& PixelsOf(GpBitmap* bitmap) {
  return dynamic_cast<gdiplus::Bitmap&>(*bitmap).surface()->pixels;
}

using PixelRule = std::function<void(std::uint32_t x, std::uint32_t y, std::uint8_t* rgb)>;

inline GpBitmap* MakeBitmap(INT width, INT height, const PixelRule& rule = {}) {
  GpBitmap* bitmap = nullptr;
  EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, 0, PixelFormat24bppRGB, nullptr, &bitmap), Ok);
  if (bitmap != nullptr && rule) {
    gdiplus::RgbImage& image = PixelsOf(bitmap);
    for (std::uint32_t y = 0; y < image.height; ++y) {
      for (std::uint32_t x = 0; x < image.width; ++x) rule(x, y, image.row(y) + 3 * x);
    }
  }
  return bitmap;
}

inline Status Save(GpBitmap* bitmap, const std::string& path, const std::u16string& mime) {
  const CLSID clsid = EncoderFor(mime);
  return GdipSaveImageToFile(bitmap, Wide(path).c_str(), &clsid, nullptr);
}

// Loads `source`, draws it whole into a new width x height bitmap and saves that as `copy`: what
// a drop does with one file. The first failure.
inline Status DrawAndSave(const std::string& source, const std::string& copy,
                          const std::u16string& mime, INT width, INT height) {
  GpImage* image = nullptr;
  Status status = GdipLoadImageFromFile(Wide(source).c_str(), &image);
  if (status != Ok) return status;
  GpBitmap* target = MakeBitmap(width, height);
  GpGraphics* graphics = nullptr;
  status = GdipGetImageGraphicsContext(target, &graphics);
  if (status == Ok) status = GdipDrawImageRectI(graphics, image, 0, 0, width, height);
  if (status == Ok) status = Save(target, copy, mime);
  GdipDeleteGraphics(graphics);
  GdipDisposeImage(target);
  GdipDisposeImage(image);
  return status;
}

// The same drawing in this process, by the decoder and the drawing a worker would run: for the
// tests of what happens inside them (thread starts refused, exceptions, reading ahead), which
// cannot reach into a worker.
inline Status DrawInProcess(const std::string& source, std::uint32_t width, std::uint32_t height,
                            gdiplus::RgbImage& drawn) {
  std::unique_ptr<gdiplus::Decoder> decoder;
  if (const Status status = gdiplus::OpenDecoder(source, decoder); status != Ok) return status;
  drawn.width = width;
  drawn.height = height;
  drawn.pixels.assign(drawn.stride() * height, 0xFF);
  return gdiplus::GuardedCall(
      [&] { return gdiplus::DrawStreamed(*decoder, drawn, 0, 0, width, height); });
}

}  // namespace gdiplus_test
