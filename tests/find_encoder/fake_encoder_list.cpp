/*
 * Answers the library's encoder queries and its startup from one shared list that a test edits
 * beforehand, counting each size query and fill so that a test can see which calls a lookup made.
 */
#include "tests/find_encoder/fake_encoder_list.h"

#include <cstring>

namespace fake {
EncoderList& List() {
  static EncoderList list;
  return list;
}
}  // namespace fake

namespace {
// Records first, then every string, as the real block is laid out.
UINT BlockSize() {
  UINT size = static_cast<UINT>(fake::List().encoders.size() * sizeof(ImageCodecInfo));
  for (const auto& e : fake::List().encoders) {
    size += static_cast<UINT>((e.mimeType.size() + 1) * sizeof(WCHAR));
  }
  return size;
}
}  // namespace

Status GdipGetImageEncodersSize(UINT* numEncoders, UINT* size) {
  auto& list = fake::List();
  ++list.sizeQueries;
  *numEncoders = static_cast<UINT>(list.encoders.size());
  *size = list.reportZeroSize ? 0 : BlockSize();
  return Ok;
}

Status GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders) {
  auto& list = fake::List();
  ++list.fills;
  if (list.failFill || numEncoders != list.encoders.size() || size < BlockSize()) {
    return GenericError;
  }
  // The strings start right behind the records and the records point into them, so both live only
  // as long as the caller's buffer. "image/bmp" takes 9 units and a terminator, so the string
  // after it starts 10 units on.
  auto* strings = reinterpret_cast<WCHAR*>(encoders + numEncoders);
  for (UINT i = 0; i < numEncoders; ++i) {
    const auto& e = list.encoders[i];
    std::memset(&encoders[i], 0, sizeof(ImageCodecInfo));
    encoders[i].Clsid = e.clsid;
    std::memcpy(strings, e.mimeType.c_str(), (e.mimeType.size() + 1) * sizeof(WCHAR));
    encoders[i].MimeType = strings;
    strings += e.mimeType.size() + 1;
  }
  return Ok;
}

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput*, GdiplusStartupOutput*) {
  *token = 1;
  return Ok;
}
void GdiplusShutdown(ULONG_PTR) {}
