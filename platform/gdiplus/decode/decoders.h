// The decoders behind OpenDecoder, one per format. Each takes the open source file, reads and
// checks the header and, on Ok, hands back a decoder that owns the file.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

Status OpenBmpDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);
Status OpenGifDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);
Status OpenIcoDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);
Status OpenJpegDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);
Status OpenPngDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);
Status OpenTiffDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);
Status OpenWebpDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);
Status OpenHeifDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);  // HEIC and AVIF
Status OpenJxlDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);
Status OpenSvgDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);  // SVG and SVGZ
Status OpenJp2Decoder(SourceFile file, std::unique_ptr<Decoder>& decoder);  // JP2 and JPX boxes
Status OpenJ2kDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);  // a bare codestream

// The common shape of the openers: a decoder of type D over the file, kept only when its
// ReadHeader() accepts the header. A format read in order is read ahead from here on, so
// that the header comes in the same large pieces as the rest.
template <typename D>
Status OpenIfHeaderReads(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  auto candidate = std::make_unique<D>(std::move(file));
  if (SourceFile* inOrder = candidate->FileReadInOrder()) inOrder->StartReadingAhead();
  const Status status = candidate->ReadHeader();
  if (status == Ok) decoder = std::move(candidate);
  return status;
}

// OpenDecoder on a file that is already open: picks the decoder by the first bytes.
Status OpenDecoderForFile(SourceFile file, std::unique_ptr<Decoder>& decoder);

}  // namespace gdiplus
