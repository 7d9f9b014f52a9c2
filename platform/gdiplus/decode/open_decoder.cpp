/*
 * Chooses a decoder from a file's leading bytes, not from its name, and opens it. The path
 * overloads open the file and end in OpenDecoderForFile, which sniffs the head, maps the format to
 * an opener and moves the file into it. The output pointer is cleared on entry and again on
 * failure, so a decoder comes back only with Ok.
 */
#include <utility>

#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/decode/image_format.h"

namespace gdiplus {
namespace {

using Opener = Status (*)(SourceFile, std::unique_ptr<Decoder>&);

Opener OpenerFor(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png:
      return OpenPngDecoder;
    case ImageFormat::Jpeg:
      return OpenJpegDecoder;
    case ImageFormat::Gif:
      return OpenGifDecoder;
    case ImageFormat::Tiff:
      return OpenTiffDecoder;
    case ImageFormat::Bmp:
      return OpenBmpDecoder;
    case ImageFormat::Ico:
      return OpenIcoDecoder;
    case ImageFormat::JpegXl:
      return OpenJxlDecoder;
    case ImageFormat::Webp:
      return OpenWebpDecoder;
    case ImageFormat::Heic:
    case ImageFormat::Avif:  // OpenHeifDecoder hands AVIF to libavif itself
      return OpenHeifDecoder;
    case ImageFormat::Jpeg2000:
      return OpenJp2Decoder;
    case ImageFormat::Jpeg2000Codestream:
      return OpenJ2kDecoder;
    case ImageFormat::Svg:
      return OpenSvgDecoder;
    // With no default label, a compiler's switch warning can point at a format added to the enum
    // without an opener.
    case ImageFormat::Unknown:
      break;
  }
  return nullptr;
}

}  // namespace

Status OpenDecoderForFile(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  decoder.reset();
  unsigned char head[kSniffBytes] = {};
  file.Seek(0);
  std::size_t got = file.Read(head, sizeof head);
  // The read moved the position; the opener receives this same file, so it is put back at the
  // start.
  file.Seek(0);
  const Opener open = OpenerFor(SniffFormat(head, got));
  if (open == nullptr) return UnknownImageFormat;
  Status status = open(std::move(file), decoder);
  if (status != Ok) decoder.reset();
  return status;
}

Status OpenDecoder(const std::string& path, std::unique_ptr<Decoder>& decoder) {
  std::uint32_t permissions = 0;
  return OpenDecoder(path, decoder, permissions);
}

Status OpenDecoder(const std::string& path, std::unique_ptr<Decoder>& decoder,
                   std::uint32_t& permissions) {
  decoder.reset();
  SourceFile file;
  Status status = SourceFile::Open(path, file);
  if (status != Ok) return status;
  // Must come before the move below gives the file away. If the file cannot be opened, the
  // caller's value stays untouched.
  permissions = file.permissions();
  return OpenDecoderForFile(std::move(file), decoder);
}

}  // namespace gdiplus
