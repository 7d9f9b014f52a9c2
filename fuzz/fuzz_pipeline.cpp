// The calls one dropped file goes through, on any input: load, size, the source's resolution
// handed on, draw at high-quality bicubic, save with each of the five encoders. The first three
// bytes are the settings a user could type (width, height, ratio kept or not, all small), the rest
// is the file, written to a private folder. Every save either succeeds with a file that decodes at
// the target's size or fails with nothing written; nothing else is ever left in the folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/scratch_dir.h"
#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/gdiplus.h"
#include "resize/resize_settings.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSettingsBytes = 3;
constexpr std::int32_t kMaxTargetSide = 64;
// Until rows stream from the decoder through the scaler, drawing holds the whole decoded
// source; beyond this the fuzzer would only measure the allocator.
constexpr std::uint64_t kMaxSourcePixels = 16'000'000;

std::u16string Wide(const fs::path& path) {
  const std::string bytes = path.string();
  return std::u16string(bytes.begin(), bytes.end());  // the scratch paths are ASCII
}

struct Library {
  Library() {
    GdiplusStartupInput input{1, nullptr, FALSE, FALSE};
    if (GdiplusStartup(&token, &input, nullptr) != Ok) __builtin_trap();
    UINT count = 0;
    UINT size = 0;
    GdipGetImageEncodersSize(&count, &size);
    std::vector<std::uint8_t> block(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(block.data());
    if (GdipGetImageEncoders(count, size, codecs) != Ok || count != 5) __builtin_trap();
    for (UINT i = 0; i < count; ++i) encoders.push_back(codecs[i].Clsid);
  }
  ~Library() { GdiplusShutdown(token); }
  ULONG_PTR token = 0;
  std::vector<CLSID> encoders;
  fuzz::ScratchDir scratch;
};

Library& TheLibrary() {
  static Library library;
  return library;
}

void CheckOutput(Status saved, const fs::path& output, const TargetSize& target) {
  const bool exists = fs::exists(output);
  if (saved != Ok) {
    if (exists) __builtin_trap();  // a failed save leaves nothing
    return;
  }
  if (!exists) __builtin_trap();
  std::unique_ptr<gdiplus::Decoder> decoder;
  if (gdiplus::OpenDecoder(output.string(), decoder) != Ok) __builtin_trap();
  const gdiplus::ImageInfo& info = decoder->info();
  if (info.width != static_cast<std::uint32_t>(target.width) ||
      info.height != static_cast<std::uint32_t>(target.height)) {
    __builtin_trap();
  }
}

void Run(Library& library, const ResizeSettings& settings, const fs::path& input) {
  const fs::path& dir = library.scratch.path();
  GpImage* source = nullptr;
  if (GdipLoadImageFromFile(Wide(input).c_str(), &source) != Ok) return;
  UINT width = 0;
  UINT height = 0;
  GdipGetImageWidth(source, &width);
  GdipGetImageHeight(source, &height);
  if (std::uint64_t{width} * height <= kMaxSourcePixels) {
    const TargetSize target = ComputeTargetSize(width, height, settings);
    GpBitmap* bitmap = nullptr;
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
      for (const CLSID& encoder : library.encoders) {
        const fs::path output = dir / ("out" + std::to_string(n++));
        CheckOutput(GdipSaveImageToFile(bitmap, Wide(output).c_str(), &encoder, nullptr), output,
                    target);
      }
      GdipDisposeImage(bitmap);
    }
  }
  GdipDisposeImage(source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kSettingsBytes) return 0;
  Library& library = TheLibrary();
  const ResizeSettings settings{1 + data[0] % kMaxTargetSide, 1 + data[1] % kMaxTargetSide,
                                data[2] & 1};
  const fs::path& dir = library.scratch.path();
  const fs::path input = dir / "in";
  {
    std::ofstream out(input, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + kSettingsBytes),
              static_cast<std::streamsize>(size - kSettingsBytes));
    if (!out) __builtin_trap();
  }
  Run(library, settings, input);

  // Only the input and the outputs may be there: no temporary file is left behind.
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "in" && name.rfind("out", 0) != 0) __builtin_trap();
  }
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
  return 0;
}
