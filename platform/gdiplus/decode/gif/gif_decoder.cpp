// GIF through giflib: the first frame, drawn on the logical screen. What the frame does not
// cover, and its transparent pixels, are white; a frame reaching past the screen is clipped.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/decode/image_buffer.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

int ReadFromSource(GifFileType* gif, GifByteType* buffer, int length) {
  if (length <= 0) return 0;
  auto* file = static_cast<SourceFile*>(gif->UserData);
  return static_cast<int>(file->Read(buffer, static_cast<std::size_t>(length)));
}

// Interlaced frames store every 8th row from 0, every 8th from 4, every 4th from 2, then every
// 2nd from 1.
constexpr std::uint32_t kPassStart[] = {0, 4, 2, 1};
constexpr std::uint32_t kPassStep[] = {8, 8, 4, 2};

class GifDecoder final : public Decoder {
 public:
  explicit GifDecoder(SourceFile file) : file_(std::move(file)) {}

  // Reads up to the first frame's descriptor; the frame's pixels are left for Decode.
  Status ReadHeader() {
    file_.Seek(0);
    gif_.reset();
    int error = 0;
    gif_.reset(DGifOpen(&file_, ReadFromSource, &error));
    if (!gif_) return error == D_GIF_ERR_NOT_ENOUGH_MEM ? OutOfMemory : UnknownImageFormat;
    GifFileType* gif = gif_.get();
    transparentIndex_ = NO_TRANSPARENT_COLOR;
    for (;;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif, &type) != GIF_OK) return UnknownImageFormat;
      if (type == IMAGE_DESC_RECORD_TYPE) {
        if (DGifGetImageDesc(gif) != GIF_OK) return UnknownImageFormat;
        break;
      }
      if (type == TERMINATE_RECORD_TYPE) return UnknownImageFormat;  // no frame at all
      if (type != EXTENSION_RECORD_TYPE) continue;
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) return UnknownImageFormat;
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
          transparentIndex_ = control.TransparentColor;
        }
      }
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return UnknownImageFormat;
      }
    }

    const GifImageDesc& frame = gif->Image;
    if (std::uint64_t(frame.Width) * std::uint64_t(frame.Height) > limits::kMaxGifFramePixels) {
      return OutOfMemory;
    }
    std::uint32_t width = static_cast<std::uint32_t>(gif->SWidth);
    std::uint32_t height = static_cast<std::uint32_t>(gif->SHeight);
    // A screen of 0 means the writer left it out; the first frame then spans the image.
    if (width == 0 || height == 0) {
      width = static_cast<std::uint32_t>(frame.Left + frame.Width);
      height = static_cast<std::uint32_t>(frame.Top + frame.Height);
    }
    Status status = CheckSourceSize(width, height);
    if (status != Ok) return status;
    info_.width = width;
    info_.height = height;
    return Ok;
  }

  Status DecodeRows(RowSink& sink, std::uint32_t, std::uint32_t) override {
    if (decoded_) {
      Status status = ReadHeader();
      if (status != Ok) return status;
    }
    decoded_ = true;
    GifFileType* gif = gif_.get();
    const GifImageDesc& frame = gif->Image;
    const std::uint32_t frameWidth = static_cast<std::uint32_t>(frame.Width);
    const std::uint32_t frameHeight = static_cast<std::uint32_t>(frame.Height);
    std::vector<GifPixelType> line;
    try {
      line.resize(std::max<std::uint32_t>(frameWidth, 1));
    } catch (const std::bad_alloc&) {
      return OutOfMemory;
    }
    if (frame.Interlace && frameWidth > 0 && frameHeight > 0) return DecodeInterlaced(sink, line);
    if (const Status status = sink.Begin(info_.width, info_.height, 1); status != Ok) {
      return status;
    }
    const std::uint32_t top = static_cast<std::uint32_t>(frame.Top);
    // An empty frame: the blank screen is the image.
    const bool blank = frameWidth == 0 || frameHeight == 0;
    bool readable = !blank;
    for (std::uint32_t y = 0; y < info_.height; ++y) {
      std::uint8_t* out = sink.Next(1);
      if (out == nullptr) break;
      FillWhite(out, 1, 0, std::size_t{info_.width} * 3);
      bool decoded = blank;
      if (readable && y >= top && y - top < frameHeight) {
        // A frame cut short keeps the rows it has.
        readable = DGifGetLine(gif, line.data(), static_cast<int>(frameWidth)) == GIF_OK;
        if (readable) PaintLine(line.data(), out);
        decoded = readable;
      }
      sink.Commit(decoded);
    }
    return Ok;
  }

 private:
  // The frame's line over a screen row that starts white: transparent pixels stay white,
  // pixels right of the screen are clipped.
  void PaintLine(const GifPixelType* line, std::uint8_t* row) const {
    GifFileType* gif = gif_.get();
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    const int colorCount = colors ? colors->ColorCount : 0;
    const std::uint32_t left = static_cast<std::uint32_t>(frame.Left);
    for (std::uint32_t fx = 0; fx < static_cast<std::uint32_t>(frame.Width); ++fx) {
      const std::uint32_t x = left + fx;
      if (x >= info_.width) break;
      const int index = line[fx];
      if (index == transparentIndex_) continue;  // stays white
      std::uint8_t* px = row + std::size_t{x} * 3;
      if (index < colorCount) {
        const GifColorType& c = colors->Colors[index];
        px[0] = c.Red;
        px[1] = c.Green;
        px[2] = c.Blue;
      } else {
        px[0] = px[1] = px[2] = 0;
      }
    }
  }

  // Interlaced lines arrive in four passes over the frame, so the screen is painted whole
  // before any row is delivered.
  Status DecodeInterlaced(RowSink& sink, std::vector<GifPixelType>& line) {
    GifFileType* gif = gif_.get();
    const GifImageDesc& frame = gif->Image;
    const std::uint32_t frameWidth = static_cast<std::uint32_t>(frame.Width);
    const std::uint32_t frameHeight = static_cast<std::uint32_t>(frame.Height);
    const std::uint32_t top = static_cast<std::uint32_t>(frame.Top);
    RgbImage image;
    if (const Status status = AllocateWhite(image, info_.width, info_.height); status != Ok) {
      return status;
    }
    std::uint32_t rowsRead = 0;
    bool readable = true;
    for (int pass = 0; readable && pass < 4; ++pass) {
      for (std::uint32_t fy = kPassStart[pass]; fy < frameHeight; fy += kPassStep[pass]) {
        // A frame cut short keeps the rows it has.
        if (DGifGetLine(gif, line.data(), static_cast<int>(frameWidth)) != GIF_OK) {
          readable = false;
          break;
        }
        ++rowsRead;
        const std::uint32_t y = top + fy;
        if (y < info_.height) PaintLine(line.data(), image.row(y));  // later passes still read
      }
    }
    return DeliverWhole(sink, image, rowsRead > 0);
  }

  SourceFile file_;
  GifHandle gif_;
  int transparentIndex_ = NO_TRANSPARENT_COLOR;
  bool decoded_ = false;
};

}  // namespace

Status OpenGifDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  return OpenIfHeaderReads<GifDecoder>(std::move(file), decoder);
}

}  // namespace gdiplus
