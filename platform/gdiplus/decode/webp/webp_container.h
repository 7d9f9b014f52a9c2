// The RIFF container of a WebP file, walked chunk header by chunk header on the open file: where
// the picture's bitstream lies (a still's, or the first frame's of an animation) and where the
// colour profile and the photo's record are. Nothing but chunk headers is read here, so a file
// of any size costs a few reads, and the pixels can then be fed to libwebp in pieces.
#pragma once

#include <cstdint>

#include "platform/gdiplus/file/source_file.h"
#include "platform/gdiplus/gdiplus.h"

namespace gdiplus {

// A chunk's payload: where it starts in the file and how long its header says it is. Empty
// (size 0) when the file has no such chunk.
struct WebpChunk {
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
  bool present() const { return size > 0; }
};

// What libwebp is fed to decode one picture: its optional ALPH chunk and its VP8 or VP8L
// chunk, headers included (libwebp takes them without the RIFF around them), placed at x, y on
// the canvas. `end` is cut to the end of the file where the file is shorter than the chunk.
struct WebpBitstream {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::uint64_t imageChunk = 0;  // the VP8 or VP8L chunk's header
  bool alphaChunk = false;       // an ALPH chunk comes first
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;  // as the ANMF chunk says; the canvas for a still
  std::uint32_t height = 0;
};

struct WebpLayout {
  std::uint32_t canvasWidth = 0;
  std::uint32_t canvasHeight = 0;
  bool extended = false;  // a VP8X file, the only kind with profile, metadata or animation
  bool animated = false;
  WebpBitstream picture;  // the still, or the first frame
  WebpChunk iccp;
  WebpChunk exif;
  WebpChunk xmp;
};

// Fills `layout` from the file's chunk headers. UnknownImageFormat when the file is no WebP,
// has no picture, or its first frame lies outside the canvas; the sizes are not checked
// against limits.h here, nor the bitstream's own header.
Status ReadWebpLayout(SourceFile& file, WebpLayout& layout);

}  // namespace gdiplus
