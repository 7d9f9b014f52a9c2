// The flat API's drawing on any input: a bitmap of any size up to the limits (and one past
// them), a rectangle anywhere, past every edge, of any size (zero and negative ones too), the
// file's own orientation, the source a loaded file, another bitmap or the bitmap itself, the
// call run with and without a wait function, then a save with one of the encoders.
//
// Control bytes, then the file:
//   0-2, 3-5  bitmap width and height, little-endian, modulo one past the side limit
//   6-7, 8-9  the rectangle's left and top, signed 16-bit
//   10-12, 13-15  its width and height
//   16  bit 0 a wait function, bits 1-2 the source (0 the file, 1 a bitmap, 2 the bitmap
//       itself), bits 3-5 the encoder (5 or more: no save), bits 6-7 negate width, height
//   17  bits 0-1 the bitmap's sides small (modulo 512) instead of anything up to the limit
//
// What must hold: a bitmap beyond the limits is OutOfMemory and no handle; a size <= 0 is
// InvalidParameter; a drawing either succeeds or fails, and a bitmap whose drawing failed is
// not saved (WrongState); pixels outside the rectangle stay as they were; a save gives a file
// of the bitmap's size or nothing, and nothing else is left in the folder.
#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/flat_api_session.h"
#include "fuzz/listed_control_bytes.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/objects/bitmap.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kControlBytes = 18;
static_assert(kControlBytes == fuzz::kListedControlBytes,
              "fuzz/targets.txt lists other control bytes");
// Bitmaps up to the limits are checked to be refused or made; only those this small are
// made and drawn on, or the fuzzer would measure the allocator.
constexpr std::uint64_t kMaxDrawnPixels = 4'000'000;
constexpr std::uint32_t kSmallSides = 512;
constexpr std::uint32_t kLargestSide = gdiplus::limits::kMaxTargetSide + 1;
// Drawing streams the source; beyond this the fuzzer would only wait.
constexpr std::uint64_t kMaxSourcePixels = 4'000'000;
// The bitmap drawn as a source when the control byte asks for one.
constexpr INT kOtherBitmapWidth = 7;
constexpr INT kOtherBitmapHeight = 5;
constexpr std::size_t kEncoderCount = 5;

std::uint32_t U24(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16; }
std::int16_t S16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

// The wait a window's event loop would do, reduced to what the contract needs.
void YieldUntilDone(GdipIsDoneProc isDone, void* context) {
  while (!isDone(context)) sched_yield();
}

enum class SourceKind { kFile, kOtherBitmap, kItself };

struct Controls {
  std::uint32_t bitmapWidth, bitmapHeight;
  INT x, y, width, height;
  bool wait;
  SourceKind source;
  std::size_t encoder;
};

Controls Read(const std::uint8_t* data) {
  Controls c{};
  const std::uint8_t flags = data[16];
  const std::uint8_t sides = data[17];
  c.bitmapWidth = 1 + U24(data) % ((sides & 1) ? kSmallSides : kLargestSide);
  c.bitmapHeight = 1 + U24(data + 3) % ((sides & 2) ? kSmallSides : kLargestSide);
  c.x = S16(data + 6);
  c.y = S16(data + 8);
  c.width = static_cast<INT>(U24(data + 10));
  c.height = static_cast<INT>(U24(data + 13));
  if (flags & 0x40) c.width = -c.width;
  if (flags & 0x80) c.height = -c.height;
  c.wait = flags & 1;
  c.source = static_cast<SourceKind>(std::min((flags >> 1) & 3, 2));
  c.encoder = (flags >> 3) & 7;
  return c;
}

const gdiplus::RgbImage& PixelsOf(GpBitmap* bitmap) {
  return gdiplus::BitmapOf(bitmap)->surface()->pixels;
}

// Outside the visible part of the rectangle the bitmap is as it was before the drawing.
void CheckOutsideUntouched(const gdiplus::RgbImage& before, const gdiplus::RgbImage& after,
                           const Controls& c) {
  const std::int64_t x0 = std::max<std::int64_t>(0, c.x);
  const std::int64_t y0 = std::max<std::int64_t>(0, c.y);
  const std::int64_t x1 = std::min<std::int64_t>(after.width, std::int64_t{c.x} + c.width);
  const std::int64_t y1 = std::min<std::int64_t>(after.height, std::int64_t{c.y} + c.height);
  for (std::uint32_t y = 0; y < after.height; ++y) {
    const bool rowInside = y >= y0 && y < y1;
    for (std::uint32_t x = 0; x < after.width; ++x) {
      if (rowInside && x >= x0 && x < x1) continue;
      const std::size_t at = y * after.stride() + std::size_t{x} * 3;
      if (!std::equal(after.pixels.begin() + at, after.pixels.begin() + at + 3,
                      before.pixels.begin() + at)) {
        __builtin_trap();
      }
    }
  }
}

// A small bitmap with the file drawn into it, or null when the file does not draw.
GpBitmap* BitmapOfFile(GpImage* file) {
  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromScan0(kOtherBitmapWidth, kOtherBitmapHeight, 0, PixelFormat24bppRGB,
                                nullptr, &bitmap) != Ok) {
    __builtin_trap();
  }
  GpGraphics* graphics = nullptr;
  if (GdipGetImageGraphicsContext(bitmap, &graphics) != Ok) __builtin_trap();
  GdipDrawImageRectI(graphics, file, 0, 0, kOtherBitmapWidth, kOtherBitmapHeight);
  GdipDeleteGraphics(graphics);
  return bitmap;
}

void Draw(fuzz::FlatApiSession& session, const Controls& c, GpImage* file) {
  const bool beyondLimits =
      c.bitmapWidth > gdiplus::limits::kMaxTargetSide ||
      c.bitmapHeight > gdiplus::limits::kMaxTargetSide ||
      std::uint64_t{c.bitmapWidth} * c.bitmapHeight > gdiplus::limits::kMaxTargetPixels;
  GpBitmap* bitmap = nullptr;
  if (beyondLimits) {
    if (GdipCreateBitmapFromScan0(static_cast<INT>(c.bitmapWidth), static_cast<INT>(c.bitmapHeight),
                                  0, PixelFormat24bppRGB, nullptr, &bitmap) != OutOfMemory ||
        bitmap != nullptr) {
      __builtin_trap();
    }
    return;
  }
  if (std::uint64_t{c.bitmapWidth} * c.bitmapHeight > kMaxDrawnPixels) return;
  if (GdipCreateBitmapFromScan0(static_cast<INT>(c.bitmapWidth), static_cast<INT>(c.bitmapHeight),
                                0, PixelFormat24bppRGB, nullptr, &bitmap) != Ok) {
    __builtin_trap();
  }
  GpGraphics* graphics = nullptr;
  if (GdipGetImageGraphicsContext(bitmap, &graphics) != Ok) __builtin_trap();
  GdipSetInterpolationMode(graphics, InterpolationModeHighQualityBicubic);

  GpImage* source = file;
  GpBitmap* other = nullptr;
  bool failedBefore = false;
  if (c.source == SourceKind::kOtherBitmap) {
    other = BitmapOfFile(file);
    source = other;
  } else if (c.source == SourceKind::kItself) {
    // Something to draw first: the file over the whole bitmap.
    failedBefore = GdipDrawImageRectI(graphics, file, 0, 0, static_cast<INT>(c.bitmapWidth),
                                      static_cast<INT>(c.bitmapHeight)) != Ok;
    source = bitmap;
  }

  const gdiplus::RgbImage before = PixelsOf(bitmap);
  GdipSetWaitFunction(c.wait ? &YieldUntilDone : nullptr, nullptr);
  const Status drawn = GdipDrawImageRectI(graphics, source, c.x, c.y, c.width, c.height);
  if ((c.width <= 0 || c.height <= 0) && drawn != InvalidParameter) __builtin_trap();
  CheckOutsideUntouched(before, PixelsOf(bitmap), c);
  // A bitmap source draws whatever it holds.
  if (c.width > 0 && c.height > 0 && c.source != SourceKind::kFile && drawn != Ok) {
    __builtin_trap();
  }

  if (c.encoder < kEncoderCount) {
    const fs::path output = session.scratch.path() / "out";
    const Status saved = GdipSaveImageToFile(bitmap, fuzz::Wide(output).c_str(),
                                             &session.encoders[c.encoder], nullptr);
    const bool failed = failedBefore || (drawn != Ok && drawn != InvalidParameter);
    if (failed && saved != WrongState) __builtin_trap();
    fuzz::CheckSaved(saved, output, c.bitmapWidth, c.bitmapHeight);
  }
  GdipSetWaitFunction(nullptr, nullptr);
  GdipDeleteGraphics(graphics);
  if (other != nullptr) GdipDisposeImage(other);
  GdipDisposeImage(bitmap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kControlBytes) return 0;
  fuzz::FlatApiSession& session = fuzz::TheSession();
  const Controls controls = Read(data);
  const fs::path input = session.WriteInput(data + kControlBytes, size - kControlBytes);
  GpImage* file = nullptr;
  if (GdipLoadImageFromFile(fuzz::Wide(input).c_str(), &file) == Ok) {
    UINT width = 0;
    UINT height = 0;
    GdipGetImageWidth(file, &width);
    GdipGetImageHeight(file, &height);
    if (std::uint64_t{width} * height <= kMaxSourcePixels) Draw(session, controls, file);
    GdipDisposeImage(file);
  }
  fuzz::CheckAndEmptyFolder(session.scratch.path());
  return 0;
}
