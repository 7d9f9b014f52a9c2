// The benchmark's floor: each file's rows decoded by its codec library alone, at the scale our
// decoder would choose for the 800 x 800 box with the ratio kept; nothing is scaled, converted
// or written. Linked to the codec libraries and the layer's sniff of a file's first bytes
// only, so it times them, not us.
//   velmora_floor [-v] FILE...
// -v prints one line per file saying what was decoded. Exits 1 if any file failed.
#include <cstdio>
#include <cstring>

#include "floor/floor.h"
#include "platform/gdiplus/decode/image_format.h"

namespace {

using floor_bench::FloorResult;

// By the first bytes, as the imaging layer picks its decoders.
FloorResult DecodeFloor(const char* path) {
  unsigned char head[gdiplus::kSniffBytes] = {};
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return {};
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  switch (gdiplus::SniffFormat(head, got)) {
    case gdiplus::ImageFormat::Jpeg:
      return floor_bench::JpegFloor(path);
    case gdiplus::ImageFormat::Png:
      return floor_bench::PngFloor(path);
    case gdiplus::ImageFormat::Tiff:
      return floor_bench::TiffFloor(path);
    case gdiplus::ImageFormat::Gif:
      return floor_bench::GifFloor(path);
    case gdiplus::ImageFormat::Bmp:
      return floor_bench::FileReadFloor(path);
    case gdiplus::ImageFormat::Webp:
      return floor_bench::WebpFloor(path);
    case gdiplus::ImageFormat::JpegXl:
      return floor_bench::JxlFloor(path);
    case gdiplus::ImageFormat::Avif:
      return floor_bench::AvifFloor(path);
    case gdiplus::ImageFormat::Heic:
      return floor_bench::HeicFloor(path);
    case gdiplus::ImageFormat::Jpeg2000:
    case gdiplus::ImageFormat::Jpeg2000Codestream:
      return floor_bench::Jp2Floor(path);
    case gdiplus::ImageFormat::Svg:
      return floor_bench::SvgFloor(path);
    case gdiplus::ImageFormat::Ico:
    case gdiplus::ImageFormat::Unknown:
      break;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool verbose = argc > 1 && std::strcmp(argv[1], "-v") == 0;
  if (verbose) ++first;
  if (first >= argc) {
    std::fprintf(stderr, "usage: %s [-v] FILE...\n", argv[0]);
    return 2;
  }
  int status = 0;
  for (int i = first; i < argc; ++i) {
    const FloorResult result = DecodeFloor(argv[i]);
    if (!result.ok) {
      std::fprintf(stderr, "%s: not decoded\n", argv[i]);
      status = 1;
    } else if (verbose) {
      std::printf("%s: %s\n", argv[i], result.detail.c_str());
    }
  }
  return status;
}
