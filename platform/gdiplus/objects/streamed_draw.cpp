#include "platform/gdiplus/objects/streamed_draw.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <thread>

#include "platform/gdiplus/decode/orientation.h"
#include "platform/gdiplus/objects/row_pipe.h"
#include "platform/gdiplus/scale/streaming_scaler.h"

namespace gdiplus {
namespace {

// Shrink-on-load: the decoder may hand back a reduced image (JPEG decodes at 1/2, 1/4 or 1/8
// almost for free), but never less than twice the drawn size on either axis, so the bicubic
// prefilter still has at least a 2x reduction of real pixels to work with.
constexpr std::uint64_t kDecodeMargin = 2;

std::uint32_t DecodeAtLeast(std::uint32_t drawn) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(
      kDecodeMargin * drawn, std::numeric_limits<std::uint32_t>::max()));
}

// How the stored pixels lie for each EXIF orientation (orientation.h): 2 mirrors the rows,
// 3 turns half round, 4 flips, 5-8 are quarter turns with or without a mirror.
scale::StoredAxes AxesOf(int orientation) {
  switch (orientation) {
    case 2: return {false, true, false};
    case 3: return {false, true, true};
    case 4: return {false, false, true};
    case 5: return {true, false, false};
    case 6: return {true, false, true};
    case 7: return {true, true, true};
    case 8: return {true, true, false};
    default: return {};
  }
}

// `image` into `target` with its top-left corner at (left, top), clipped to the target.
void Place(const RgbImage& image, RgbImage& target, std::int64_t left, std::int64_t top) {
  const std::int64_t x0 = std::max<std::int64_t>(0, left);
  const std::int64_t x1 = std::min<std::int64_t>(target.width, left + image.width);
  const std::int64_t y0 = std::max<std::int64_t>(0, top);
  const std::int64_t y1 = std::min<std::int64_t>(target.height, top + image.height);
  if (x0 >= x1) return;
  for (std::int64_t y = y0; y < y1; ++y) {
    std::memcpy(target.row(static_cast<std::uint32_t>(y)) + x0 * 3,
                image.row(static_cast<std::uint32_t>(y - top)) + (x0 - left) * 3,
                static_cast<std::size_t>(x1 - x0) * 3);
  }
}

}  // namespace

Status DrawStreamed(Decoder& decoder, RgbImage& target, std::int64_t left, std::int64_t top,
                    std::uint32_t width, std::uint32_t height) {
  const int orientation = decoder.info().orientation;
  const scale::StoredAxes axes = AxesOf(orientation);
  // The decoder works on the stored pixels, which for a quarter turn lie the other way.
  const std::uint32_t minWidth = DecodeAtLeast(axes.transposed ? height : width);
  const std::uint32_t minHeight = DecodeAtLeast(axes.transposed ? width : height);

  std::unique_ptr<scale::StreamingScaler> scaler;
  RowPipe pipe([&](std::uint32_t sourceWidth, std::uint32_t sourceHeight) {
    scaler = std::make_unique<scale::StreamingScaler>(sourceWidth, sourceHeight, axes, target,
                                                      left, top, width, height);
    return scaler->WindowRows();
  });
  Status decoded = GenericError;
  std::thread decoding([&] {
    try {
      decoded = decoder.Decode(pipe, minWidth, minHeight);
    } catch (const std::bad_alloc&) {
      decoded = OutOfMemory;
    } catch (...) {
      decoded = GenericError;
    }
    pipe.Close();
  });
  bool complete = false;
  try {
    complete = pipe.WaitForBegin() && scaler->Run(pipe);
  } catch (...) {
    pipe.Cancel();
    decoding.join();
    throw;
  }
  // Rows below the last one the scaler read are still decoded (the decode's outcome counts),
  // but into a ring nobody reads any more.
  pipe.Release(std::numeric_limits<std::uint32_t>::max());
  if (!complete) pipe.Cancel();
  decoding.join();
  if (decoded != Ok) return decoded;
  if (!complete) return GenericError;
  if (!axes.upright()) {
    RgbImage& turned = scaler->Stored();
    if (const Status status = ApplyOrientation(turned, orientation); status != Ok) return status;
    Place(turned, target, left, top);
  }
  return Ok;
}

}  // namespace gdiplus
