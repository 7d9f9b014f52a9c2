// The benchmark's floor: each file's rows decoded by its codec library alone, at the scale our
// decoder would choose for the 800 x 800 box with the ratio kept; nothing is scaled, converted
// or written. Linked to the codec libraries only, so it times them, not us.
//   velmora_floor [-v] FILE...
// -v prints one line per file saying what was decoded. Exits 1 if any file failed.
#include <cstdio>
#include <cstring>

#include "floor/floor.h"

namespace {

using floor_bench::FloorResult;

// By the first bytes, as our decoders are picked.
FloorResult DecodeFloor(const char* path) {
  unsigned char magic[12] = {};
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return {};
  const std::size_t got = std::fread(magic, 1, sizeof magic, file);
  std::fclose(file);
  auto starts = [&](const char* bytes, std::size_t count) {
    return got >= count && std::memcmp(magic, bytes, count) == 0;
  };
  if (starts("\xFF\xD8\xFF", 3)) return floor_bench::JpegFloor(path);
  if (starts("\x89PNG\r\n\x1A\n", 8)) return floor_bench::PngFloor(path);
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return floor_bench::TiffFloor(path);
  if (starts("GIF8", 4)) return floor_bench::GifFloor(path);
  if (starts("BM", 2)) return floor_bench::FileReadFloor(path);
  if (starts("RIFF", 4) && got >= 12 && std::memcmp(magic + 8, "WEBP", 4) == 0) {
    return floor_bench::WebpFloor(path);
  }
  if (starts("\xFF\x0A", 2) || starts("\0\0\0\x0CJXL \r\n\x87\n", 12)) {
    return floor_bench::JxlFloor(path);
  }
  if (starts("\0\0\0\x0CjP  \r\n\x87\n", 12) || starts("\xFF\x4F\xFF\x51", 4)) {
    return floor_bench::Jp2Floor(path);
  }
  if (starts("<", 1) || starts("\x1F\x8B", 2) || starts("<?xml", 5)) {
    return floor_bench::SvgFloor(path);
  }
  // ISO-BMFF: the major brand of the ftyp box.
  if (got >= 12 && std::memcmp(magic + 4, "ftypavi", 7) == 0) return floor_bench::AvifFloor(path);
  if (got >= 12 && std::memcmp(magic + 4, "ftyp", 4) == 0) return floor_bench::HeicFloor(path);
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
