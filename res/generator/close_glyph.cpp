#include "close_glyph.h"

#include <QtMath>

namespace {

constexpr QRgb kBorder = qRgb(0, 0, 0);
constexpr QRgb kCorner = qRgb(72, 84, 108);      // dark blue-grey, softening the corners
constexpr QRgb kShadeTop = qRgb(234, 238, 246);  // light blue-grey, lighter at the top
constexpr QRgb kShadeBottom = qRgb(178, 190, 210);
constexpr QRgb kCross = qRgb(24, 26, 34);

QRgb Mix(QRgb a, QRgb b, double t) {
  auto channel = [t](int from, int to) { return static_cast<int>(from + (to - from) * t + 0.5); };
  return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)),
              channel(qBlue(a), qBlue(b)));
}

}  // namespace

void DrawCloseGlyph(QImage& image, QPoint topLeft) {
  const int right = kCloseGlyphWidth - 1;
  const int bottom = kCloseGlyphHeight - 1;
  for (int y = 0; y <= bottom; ++y) {
    for (int x = 0; x <= right; ++x) {
      bool edgeX = x == 0 || x == right;
      bool edgeY = y == 0 || y == bottom;
      QRgb colour;
      if (edgeX && edgeY) {
        colour = kCorner;
      } else if (edgeX || edgeY) {
        colour = kBorder;
      } else {
        colour = Mix(kShadeTop, kShadeBottom, (y - 1) / double(bottom - 2));
      }
      image.setPixel(topLeft + QPoint(x, y), colour);
    }
  }
  // Two diagonals, each two pixels wide, six rows tall, centred in the 9 x 8 interior.
  for (int k = 0; k < 6; ++k) {
    const int y = 2 + k;
    for (int x : {2 + k, 3 + k, 8 - k, 7 - k}) image.setPixel(topLeft + QPoint(x, y), kCross);
  }
}

void DrawCloseGlyphScaled(QImage& image, QPoint topLeft, qreal scale) {
  QImage glyph(kCloseGlyphWidth, kCloseGlyphHeight, QImage::Format_RGB32);
  DrawCloseGlyph(glyph, QPoint(0, 0));

  // Twice the scale is whole: blow each pixel up to a square of that side, then take the
  // mean of every 2 x 2 block, what lies beyond the glyph counting as the skin's white.
  const int doubled = qRound(2 * scale);
  const int width = (kCloseGlyphWidth * doubled + 1) / 2;
  const int height = (kCloseGlyphHeight * doubled + 1) / 2;
  auto big = [&](int x, int y) -> QRgb {
    const int gx = x / doubled;
    const int gy = y / doubled;
    return gx < kCloseGlyphWidth && gy < kCloseGlyphHeight ? glyph.pixel(gx, gy)
                                                           : qRgb(255, 255, 255);
  };
  const QPoint origin(qRound(topLeft.x() * scale), qRound(topLeft.y() * scale));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int red = 2, green = 2, blue = 2;  // rounds the mean to nearest
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const QRgb p = big(2 * x + dx, 2 * y + dy);
          red += qRed(p), green += qGreen(p), blue += qBlue(p);
        }
      }
      image.setPixel(origin + QPoint(x, y), qRgb(red / 4, green / 4, blue / 4));
    }
  }
}
