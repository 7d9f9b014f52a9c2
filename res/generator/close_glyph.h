// The close box in the skin's top-right corner, drawn pixel by pixel: at 11 x 10 pixels
// anti-aliased drawing would only blur it.
#pragma once

#include <QImage>
#include <QPoint>

inline constexpr int kCloseGlyphWidth = 11;
inline constexpr int kCloseGlyphHeight = 10;

void DrawCloseGlyph(QImage& image, QPoint topLeft);
