// Bitmap resources drawn again for screens of higher pixel density (res/skin@SCALEx.png),
// built into the program beside the resource table. The window layer's LoadBitmapA picks the
// one that suits the screen and keeps the resource's own size as the bitmap's logical size,
// the way a high-density image does in Qt.
#pragma once

#include <cstddef>

namespace win32::resources {

struct DenseBitmap {
  unsigned id;                // the bitmap resource it redraws
  double scale;               // device pixels per pixel of the resource: 1.5, 2, 3
  const unsigned char* data;  // a PNG file
  std::size_t size;
};

// Defined by the generated source (res/embed_dense_bitmaps.cmake).
extern const DenseBitmap kDenseBitmaps[];
extern const std::size_t kDenseBitmapCount;

}  // namespace win32::resources
