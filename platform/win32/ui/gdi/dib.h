// Packed device-independent bitmaps: a BITMAPINFOHEADER (or a later version), the colour
// table, then the pixel rows.
#pragma once

#include <QImage>
#include <cstddef>

namespace win32::ui {

// Uncompressed 1, 4, 8, 24 and 32 bits a pixel, bottom-up or top-down rows. A null image for
// anything else or for data that is cut short.
QImage DecodePackedDib(const unsigned char* data, std::size_t size);

// Larger bitmaps are refused rather than allocated: the program's own are 200 x 200.
inline constexpr long kMaxDibSide = 16384;

}  // namespace win32::ui
