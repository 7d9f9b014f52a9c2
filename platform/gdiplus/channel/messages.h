// The payloads of the channel's messages (wire.h), laid out as fixed-size structs: both ends
// are built from the same source, and the Hello's protocol version says so. Every field read
// from the worker is checked by the program before use (remote/decoder_session.cpp).
#pragma once

#include <cstdint>
#include <type_traits>

namespace gdiplus::channel {

struct Hello {
  std::uint32_t protocol = 0;
  std::int32_t pid = 0;  // the worker's own, as it sees it (tests look it up in /proc)
};

// Beside a source handed to the spawner (its descriptor, the worker's end of the channel and,
// when `directRead` is 1, a descriptor of the same file for direct reads): what the program
// knows of the file's device and the worker cannot look up (file/read_ahead.h).
struct SpawnRequest {
  std::int64_t deviceReadAhead = -1;
  std::uint32_t directRead = 0;
  std::uint32_t unused = 0;
};
// The descriptors that come with it: the source, the channel, and the direct one if said.
constexpr int DescriptorsWith(const SpawnRequest& request) {
  return request.directRead == 1 ? 3 : 2;
}

// What the header says, in the orientation the pixels are stored in, then `iccBytes` of a
// profile that passed the whole-profile check and fits the pixels (none when it did not).
struct HeaderPayload {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float dpiX = 0;
  float dpiY = 0;
  std::int32_t orientation = 1;
  std::uint32_t profileFitsRgbCopy = 0;  // 1: an RGB profile an RGB copy can carry
  std::uint32_t iccBytes = 0;
  std::uint32_t unused = 0;
};

// The upright image scaled to width x height with its top-left corner at (left, top) of a
// target of visibleWidth x visibleHeight, clipped to it: the visible part of the program's
// drawing, at the origin. The reply carries that target's rows, 3 bytes a pixel.
struct DrawRequest {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t visibleWidth = 0;
  std::uint32_t visibleHeight = 0;
};

// The copy the record is filtered for: upright, this size, this resolution.
struct RecordRequest {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float dpiX = 0;
  float dpiY = 0;
};

// The reply's three blocks follow in this order, each as long as it says.
struct RecordLengths {
  std::uint32_t exif = 0;
  std::uint32_t xmp = 0;
  std::uint32_t iptc = 0;
  std::uint32_t unused = 0;
};

// Pixels for a conversion follow it, 3 bytes a pixel, rows packed.
struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

static_assert(std::is_trivially_copyable_v<HeaderPayload> && sizeof(HeaderPayload) == 32);
static_assert(std::is_trivially_copyable_v<DrawRequest> && sizeof(DrawRequest) == 32);

}  // namespace gdiplus::channel
