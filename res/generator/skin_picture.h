// The 200 x 200 window skin: two lines of grey text, the bull's-eye and the close glyph.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

inline constexpr int kSkinSide = 200;

// Where each element's ink must lie, pixel rows and columns inclusive. The window's close hot
// spot (x 176-194, y 6-19) is defined around kCloseGlyph.
// The text reads "drag files here" above "to resize", both lines at one size; the top line stops
// short of the close hot spot.
inline constexpr QRect kTopText{QPoint(25, 12), QPoint(174, 35)};  // "drag files here"
inline constexpr QRect kBullseyeBox{QPoint(44, 44), QPoint(154, 154)};
inline constexpr QRect kBottomText{QPoint(53, 166), QPoint(146, 183)};  // "to resize"
inline constexpr QRect kCloseGlyph{QPoint(178, 8), QPoint(188, 17)};

// fontFamily: the typeface registered from its file, so the picture does not depend on the
// fonts the machine happens to prefer.
QImage DrawSkin(const QString& fontFamily);

// The same picture drawn for a screen of `scale` device pixels per skin pixel (1.5, 2, 3):
// round(200 * scale) pixels a side, every element in its box times scale, the text and the
// bull's-eye drawn from their outlines at that size rather than enlarged from the 1x skin.
QImage DrawDenseSkin(const QString& fontFamily, qreal scale);

// A box of skin pixels as the device pixels it touches at `scale`.
QRect ScaledBox(const QRect& box, qreal scale);

// The smallest rectangle holding every non-white pixel of image inside area (null if none).
QRect InkBox(const QImage& image, const QRect& area);
