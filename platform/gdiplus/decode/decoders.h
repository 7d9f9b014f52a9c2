// The decoders behind OpenDecoder, one per format. Each takes the open source file, reads and
// checks the header and, on Ok, hands back a decoder that owns the file.
#pragma once

#include <memory>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/decode/source_file.h"

namespace gdiplus {

Status OpenBmpDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);
Status OpenGifDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);
Status OpenJpegDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);
Status OpenPngDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);
Status OpenTiffDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder);

// OpenDecoder on a file that is already open: picks the decoder by the first bytes.
Status OpenDecoderForFile(SourceFile file, std::unique_ptr<Decoder>& decoder);

}  // namespace gdiplus
