/*
 * Starts and stops GDI+, and finds an encoder's class id by MIME type. ShutdownImaging takes the
 * result and token of StartImaging, so a failed start is not shut down.
 */
#include "imaging/imaging_library.h"

#include <cstdlib>
#include <cstring>

bool StartImaging(GdiplusStartupInput& startupInput, ULONG_PTR& token) {
  startupInput.GdiplusVersion = 1;
  startupInput.DebugEventCallback = nullptr;
  startupInput.SuppressBackgroundThread = FALSE;
  startupInput.SuppressExternalCodecs = FALSE;
  return GdiplusStartup(&token, &startupInput, nullptr) == Ok;
}

void ShutdownImaging(bool started, ULONG_PTR token) {
  if (started) GdiplusShutdown(token);
}

namespace {
// Compares the units where the loop stops, so a mere prefix is unequal: "image/jp" against
// "image/jpeg" ends at 0 versus 'e'.
bool SameUnits(const WCHAR* a, const WCHAR* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}
}  // namespace

INT FindEncoder(const WCHAR* mimeType, CLSID* clsid) {
  UINT num = 0;
  UINT size = 0;
  GdipGetImageEncodersSize(&num, &size);
  if (size == 0) return -1;

  // size counts bytes, not records: GDI+ puts the strings MimeType points to in the same block.
  auto* codecs = static_cast<ImageCodecInfo*>(std::malloc(size));
  if (codecs == nullptr) return -1;
  if (GdipGetImageEncoders(num, size, codecs) != Ok) {
    std::free(codecs);
    return -1;
  }
  for (UINT j = 0; j < num; ++j) {
    if (codecs[j].MimeType != nullptr && SameUnits(codecs[j].MimeType, mimeType)) {
      std::memcpy(clsid, &codecs[j].Clsid, sizeof(CLSID));
      std::free(codecs);
      return static_cast<INT>(j);
    }
  }
  std::free(codecs);
  return -1;
}
