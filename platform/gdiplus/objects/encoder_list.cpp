#include "platform/gdiplus/objects/encoder_list.h"

#include <array>
#include <cstring>

#include "platform/gdiplus/objects/library.h"

namespace gdiplus {
namespace {

// Class ids and format ids of our own; fixed, so a caller may keep one from run to run.
constexpr GUID Id(DWORD first) {
  return GUID{first, 0x6E1D, 0x4C3B, {0x9A, 0x5F, 0x2B, 0x7E, 0x40, 0xC8, 0x1D, 0x93}};
}

const std::array<EncoderEntry, 5> kEncoders = {{
    {Id(0x7A3C0001), Id(0x7A3C1001), u"Vel Mora BMP encoder", u"BMP", u"*.BMP;*.DIB", u"image/bmp",
     EncodeBmp, nullptr},
    {Id(0x7A3C0002), Id(0x7A3C1002), u"Vel Mora JPEG encoder", u"JPEG",
     u"*.JPG;*.JPEG;*.JPE;*.JFIF", u"image/jpeg", EncodeJpeg, EncodeJpeg},
    {Id(0x7A3C0003), Id(0x7A3C1003), u"Vel Mora GIF encoder", u"GIF", u"*.GIF", u"image/gif",
     EncodeGif, nullptr},
    {Id(0x7A3C0004), Id(0x7A3C1004), u"Vel Mora TIFF encoder", u"TIFF", u"*.TIF;*.TIFF",
     u"image/tiff", EncodeTiff, EncodeTiff},
    {Id(0x7A3C0005), Id(0x7A3C1005), u"Vel Mora PNG encoder", u"PNG", u"*.PNG", u"image/png",
     EncodePng, EncodePng},
}};

// ImageCodecInfo flags the records carry: an encoder, for bitmaps, built in.
constexpr DWORD kFlagEncoder = 0x0001;
constexpr DWORD kFlagSupportBitmap = 0x0004;
constexpr DWORD kFlagBuiltin = 0x10000;
constexpr DWORD kCodecVersion = 1;

std::size_t UnitsWithTerminator(const WCHAR* text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n + 1;
}

std::size_t StringBytes(const EncoderEntry& entry) {
  return (UnitsWithTerminator(entry.codecName) + UnitsWithTerminator(entry.formatDescription) +
          UnitsWithTerminator(entry.filenameExtension) + UnitsWithTerminator(entry.mimeType)) *
         sizeof(WCHAR);
}

// The records first, then every string they point at, all inside one block.
std::size_t BlockBytes() {
  std::size_t bytes = kEncoders.size() * sizeof(ImageCodecInfo);
  for (const EncoderEntry& entry : kEncoders) bytes += StringBytes(entry);
  return bytes;
}

// Copies a string into the block and returns where it now lives.
const WCHAR* Place(const WCHAR* text, WCHAR*& cursor) {
  const std::size_t units = UnitsWithTerminator(text);
  std::memcpy(cursor, text, units * sizeof(WCHAR));
  const WCHAR* placed = cursor;
  cursor += units;
  return placed;
}

}  // namespace

std::span<const EncoderEntry> Encoders() { return kEncoders; }

const EncoderEntry* EncoderByClsid(const CLSID& clsid) {
  for (const EncoderEntry& entry : kEncoders) {
    if (std::memcmp(&entry.clsid, &clsid, sizeof(CLSID)) == 0) return &entry;
  }
  return nullptr;
}

}  // namespace gdiplus

Status GdipGetImageEncodersSize(UINT* numEncoders, UINT* size) {
  using namespace gdiplus;
  return Guarded([&] {
    if (numEncoders == nullptr || size == nullptr) return InvalidParameter;
    *numEncoders = static_cast<UINT>(kEncoders.size());
    *size = static_cast<UINT>(BlockBytes());
    return Ok;
  });
}

Status GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders) {
  using namespace gdiplus;
  return Guarded([&] {
    if (encoders == nullptr || numEncoders != kEncoders.size()) return InvalidParameter;
    if (size < BlockBytes()) return InsufficientBuffer;
    auto* cursor = reinterpret_cast<WCHAR*>(encoders + kEncoders.size());
    for (std::size_t i = 0; i < kEncoders.size(); ++i) {
      const EncoderEntry& entry = kEncoders[i];
      ImageCodecInfo& record = encoders[i];
      record = ImageCodecInfo{};
      record.Clsid = entry.clsid;
      record.FormatID = entry.formatId;
      record.CodecName = Place(entry.codecName, cursor);
      record.DllName = nullptr;  // built in: no module of its own
      record.FormatDescription = Place(entry.formatDescription, cursor);
      record.FilenameExtension = Place(entry.filenameExtension, cursor);
      record.MimeType = Place(entry.mimeType, cursor);
      record.Flags = kFlagEncoder | kFlagSupportBitmap | kFlagBuiltin;
      record.Version = kCodecVersion;
      // No signatures: they describe what a decoder recognises, and these only encode.
      record.SigCount = 0;
      record.SigSize = 0;
      record.SigPattern = nullptr;
      record.SigMask = nullptr;
    }
    return Ok;
  });
}
