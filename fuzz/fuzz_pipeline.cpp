// The calls one dropped file goes through, on any input: load, size, the source's resolution
// handed on, draw at high-quality bicubic, save with each of the five encoders. The first three
// bytes are the settings a user could type (width, height, ratio kept or not), the rest is the
// file, written to a private folder. Every save either succeeds with a file that decodes at the
// target's size or fails with nothing written; nothing else is ever left in the folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/flat_api_session.h"
#include "fuzz/listed_control_bytes.h"
#include "platform/gdiplus/gdiplus.h"
#include "resize/resize_settings.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSettingsBytes = 3;
static_assert(kSettingsBytes == fuzz::kListedControlBytes,
              "fuzz/targets.txt lists other control bytes");
// Most sizes stay small, so that the fuzzer runs fast; the top of the byte's range reaches
// 436 pixels, where the target's PNG is written by several threads and a large
// enough uncompressed source is drawn in shares.
constexpr std::uint8_t kLargeFrom = 224;
constexpr std::int32_t kSmallSides = 64;
constexpr std::int32_t kLargeStep = 12;
// Drawing streams the source, so its size costs time, not memory: beyond this the fuzzer
// would only wait.
constexpr std::uint64_t kMaxSourcePixels = 16'000'000;
// A kept ratio can make a long side of a thin source: the bitmap is held whole.
constexpr std::uint64_t kMaxTargetPixels = 4'000'000;

std::int32_t SideFrom(std::uint8_t byte) {
  if (byte < kLargeFrom) return 1 + byte % kSmallSides;
  return kSmallSides + (byte - kLargeFrom) * kLargeStep;
}

void Run(fuzz::FlatApiSession& session, const ResizeSettings& settings, const fs::path& input) {
  const fs::path& dir = session.scratch.path();
  GpImage* source = nullptr;
  if (GdipLoadImageFromFile(fuzz::Wide(input).c_str(), &source) != Ok) return;
  UINT width = 0;
  UINT height = 0;
  GdipGetImageWidth(source, &width);
  GdipGetImageHeight(source, &height);
  if (std::uint64_t{width} * height <= kMaxSourcePixels) {
    const TargetSize target = ComputeTargetSize(width, height, settings);
    GpBitmap* bitmap = nullptr;
    if (std::uint64_t(target.width) * std::uint64_t(target.height) > kMaxTargetPixels) {
      GdipDisposeImage(source);
      return;
    }
    GdipCreateBitmapFromScan0(target.width, target.height, 0, PixelFormat24bppRGB, nullptr,
                              &bitmap);
    if (bitmap != nullptr) {
      REAL dpiX = 0;
      REAL dpiY = 0;
      GdipGetImageHorizontalResolution(source, &dpiX);
      GdipGetImageVerticalResolution(source, &dpiY);
      GdipBitmapSetResolution(bitmap, dpiX, dpiY);
      GpGraphics* graphics = nullptr;
      if (GdipGetImageGraphicsContext(bitmap, &graphics) == Ok) {
        GdipSetInterpolationMode(graphics, InterpolationModeHighQualityBicubic);
        GdipDrawImageRectI(graphics, source, 0, 0, target.width, target.height);
        GdipDeleteGraphics(graphics);
      }
      int n = 0;
      for (const CLSID& encoder : session.encoders) {
        const fs::path output = dir / ("out" + std::to_string(n++));
        fuzz::CheckSaved(GdipSaveImageToFile(bitmap, fuzz::Wide(output).c_str(), &encoder, nullptr),
                         output, static_cast<std::uint32_t>(target.width),
                         static_cast<std::uint32_t>(target.height));
      }
      GdipDisposeImage(bitmap);
    }
  }
  GdipDisposeImage(source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kSettingsBytes) return 0;
  fuzz::FlatApiSession& session = fuzz::TheSession();
  const ResizeSettings settings{SideFrom(data[0]), SideFrom(data[1]), data[2] & 1};
  Run(session, settings, session.WriteInput(data + kSettingsBytes, size - kSettingsBytes));
  fuzz::CheckAndEmptyFolder(session.scratch.path());
  return 0;
}
