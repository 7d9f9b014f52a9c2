// The floor: what the codec library alone costs to hand over every row of a file, decoded the
// way our decoders ask for it, with nothing scaled, converted or written afterwards.
#pragma once

#include <cstdint>
#include <string>

namespace floor_bench {

// The box every tool in the benchmark fits its copy into, ratio kept.
inline constexpr std::uint32_t kBoxSide = 800;

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// What one file's decode did, for the benchmark's notes: e.g. "JPEG 6000x4000 at 1/2".
struct FloorResult {
  bool ok = false;
  std::string detail;
};

// The smallest size the drawing code asks a decoder for: twice the box fit, on each axis.
Size MinimumDecodeSize(Size source);

FloorResult JpegFloor(const char* path);
FloorResult PngFloor(const char* path);
FloorResult TiffFloor(const char* path);
FloorResult GifFloor(const char* path);
FloorResult WebpFloor(const char* path);
FloorResult FileReadFloor(const char* path);
FloorResult JxlFloor(const char* path);
FloorResult HeicFloor(const char* path);
FloorResult AvifFloor(const char* path);
FloorResult Jp2Floor(const char* path);
FloorResult SvgFloor(const char* path);

}  // namespace floor_bench
