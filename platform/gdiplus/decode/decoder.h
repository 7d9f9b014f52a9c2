// A source image as the loader sees it: the header read and checked at load time, the pixels
// decoded only when the image is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdiplus/decode/embedded_profile.h"
#include "platform/gdiplus/decode/row_sink.h"
#include "platform/gdiplus/decode/source_metadata.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/orientation.h"
#include "platform/gdiplus/resolution.h"
#include "platform/gdiplus/rgb_image.h"

namespace gdiplus {

class SourceFile;

// What the header says, in the orientation the pixels are stored in.
struct ImageInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float dpiX = kDefaultDpi;  // a file that records no resolution reports it on both axes
  float dpiY = kDefaultDpi;
  int orientation = 1;  // EXIF orientation 1-8; 1 = stored upright
  EmbeddedProfile profile;
  SourceMetadata metadata;
};

struct OrientedSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
// The upright size of what the header describes.
inline OrientedSize UprightSize(const ImageInfo& info) {
  return {OrientedWidth(info.width, info.height, info.orientation),
          OrientedHeight(info.width, info.height, info.orientation)};
}

// Stored rows of a format whose rows can be read in any order and cheaply (uncompressed BMP,
// TIFF of plain RGB strips): several readers may work on one file at once, each from its own
// thread.
class RowReader {
 public:
  virtual ~RowReader() = default;
  // Stored row y (0 = top) into `out`, width * 3 bytes; white where the file has none of it.
  // False when nothing of the row could be read.
  virtual bool Read(std::uint32_t y, std::uint8_t* out) = 0;
};

class Decoder {
 public:
  virtual ~Decoder() = default;
  const ImageInfo& info() const { return info_; }

  // Decodes the default frame or page as stored (not yet turned upright), transparency
  // composed over white, and hands its rows to `sink` in order. A codec that can shrink while
  // decoding (JPEG's DCT scaling) may deliver a smaller image, but never smaller than
  // minWidth x minHeight unless the stored image itself is; a drawing (SVG) is drawn at the
  // size asked for, beyond its stated size too. A truncated file yields what the
  // codec recovers and white below it (every row is delivered on Ok); a file of which not one
  // row could be decoded fails. May be called again.
  Status Decode(RowSink& sink, std::uint32_t minWidth, std::uint32_t minHeight);

  // For formats whose rows can be read in any order: a new reader of the stored rows (full
  // size, info().width x info().height), so that the image can be read by several threads at
  // once instead of through Decode. Null for every other format, or when no reader can be
  // had.
  virtual std::unique_ptr<RowReader> OpenRowReader() { return nullptr; }

  // The file that ReadHeader and DecodeRows read through from start to end, which is then
  // read ahead of them (SourceFile::StartReadingAhead) from the opening to the end of each
  // decode; null for a format that reads at offsets of its own choosing.
  virtual SourceFile* FileReadInOrder() { return nullptr; }

 protected:
  // What each format implements: Begin once, then rows in order; it may stop early (the rest
  // is padded white by Decode) and says per band whether anything was decoded.
  virtual Status DecodeRows(RowSink& sink, std::uint32_t minWidth, std::uint32_t minHeight) = 0;

  ImageInfo info_;
};

// Picks the decoder by the file's signature, never by its name, opens the file read-only and
// reads its header. Fails (UnknownImageFormat, FileNotFound, OutOfMemory for sizes beyond
// limits.h, ...) without leaving anything open.
Status OpenDecoder(const std::string& path, std::unique_ptr<Decoder>& decoder);
// The same, also giving the file's permission bits (st_mode & 07777).
Status OpenDecoder(const std::string& path, std::unique_ptr<Decoder>& decoder,
                   std::uint32_t& permissions);

}  // namespace gdiplus
