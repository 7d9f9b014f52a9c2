// The layer's encoders, in the order the encoder list reports them.
#pragma once

#include <span>

#include "platform/gdiplus/encode/encoders.h"
#include "platform/gdiplus/gdiplus.h"

namespace gdiplus {

struct EncoderEntry {
  CLSID clsid;
  GUID formatId;
  const WCHAR* codecName;
  const WCHAR* formatDescription;
  const WCHAR* filenameExtension;
  const WCHAR* mimeType;
  Status (*encode)(const RgbImage& image, Resolution dpi, ByteSink& sink);
  // The same with the RGB profile the pixels are in and the photo's record; null for formats
  // that hold neither.
  Status (*encodeCarrying)(const RgbImage& image, Resolution dpi, ByteSink& sink,
                           const Carried& carried);
};

// BMP, JPEG, GIF, TIFF, PNG.
std::span<const EncoderEntry> Encoders();

// The encoder with this class id, or null.
const EncoderEntry* EncoderByClsid(const CLSID& clsid);

}  // namespace gdiplus
