// The close box in the skin's top-right corner, drawn pixel by pixel: at 11 x 10 pixels
// anti-aliased drawing would only blur it.
#pragma once

#include <QImage>
#include <QPoint>

inline constexpr int kCloseGlyphWidth = 11;
inline constexpr int kCloseGlyphHeight = 10;

void DrawCloseGlyph(QImage& image, QPoint topLeft);

// The same glyph on a skin drawn `scale` times larger, its logical top-left at topLeft. Each
// pixel of the glyph becomes a square of scale x scale device pixels: whole squares at whole
// scales, and at a half scale (1.5) pixels shared by two squares take their mean, so the
// border and the cross keep even widths. topLeft * scale and 2 * scale must be whole numbers.
void DrawCloseGlyphScaled(QImage& image, QPoint topLeft, qreal scale);
