// giflib: the first frame's index rows, in the order they are stored.
#include <gif_lib.h>

#include <memory>
#include <vector>

#include "floor.h"

namespace floor_bench {
namespace {

// Opens a GIF, walks its records to the first image and reads that image line by line into one
// reused buffer. FindFirstFrame must succeed before GifFloor looks at gif->Image, since
// DGifGetImageDesc fills it in and leaves the file at the pixel data. A failure at any step gives
// an empty result, and GifClose closes the file on each way out.
struct GifClose {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// Skips extensions up to the first image descriptor.
bool FindFirstFrame(GifFileType* gif) {
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) != GIF_OK || type == TERMINATE_RECORD_TYPE) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) == GIF_OK;
    if (type != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
    // An extension's sub-blocks must be read to the end, where giflib sets block to null, or the
    // next record type would be read from the middle of the data.
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
    }
  }
}

}  // namespace

FloorResult GifFloor(const char* path) {
  int error = 0;
  std::unique_ptr<GifFileType, GifClose> gif(DGifOpenFileName(path, &error));
  if (!gif || !FindFirstFrame(gif.get())) return {};
  const GifImageDesc& frame = gif->Image;
  std::vector<GifPixelType> row(static_cast<std::size_t>(frame.Width));
  for (int y = 0; y < frame.Height; ++y) {
    if (DGifGetLine(gif.get(), row.data(), frame.Width) != GIF_OK) return {};
  }
  return {true, "GIF " + std::to_string(frame.Width) + "x" + std::to_string(frame.Height) +
                    (frame.Interlace ? " interlaced" : "") + ", first frame's index rows"};
}

}  // namespace floor_bench
