#include "skin_picture.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QtMath>

#include "bullseye.h"
#include "close_glyph.h"

namespace {

constexpr QRgb kTextGrey = qRgb(170, 170, 170);

// Glyphs are narrowed to no less than this; letter spacing takes up the rest.
constexpr qreal kMinWidthScale = 0.94;
constexpr int kOutlinePixelSize = 200;  // large outlines; the fit below takes them to size

QPainterPath Outline(const QString& fontFamily, const QString& text, qreal letterSpacing) {
  QFont font(fontFamily);
  font.setPixelSize(kOutlinePixelSize);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  QPainterPath outline;
  outline.addText(0, 0, font, text);
  return outline;
}

// The text's outline scaled so its ink fills box exactly. DejaVu Sans is wider for its height
// than the face the layout was drawn for: where the box is too narrow for the text at the
// box's height, the glyphs are narrowed a little and set closer together, rather than the
// text made smaller or squeezed until the two lines no longer look like one face.
void DrawTextInto(QPainter& painter, const QString& fontFamily, const QString& text, QRect box) {
  const QRectF target(box.left(), box.top(), box.width(), box.height());
  QPainterPath outline = Outline(fontFamily, text, 0);
  QRectF ink = outline.boundingRect();
  const qreal heightScale = target.height() / ink.height();
  const qreal neededWidth = target.width() / (kMinWidthScale * heightScale);
  if (ink.width() > neededWidth && text.size() > 1) {
    // Spacing adds the same amount after every character but the last one's ink.
    const qreal spacing = (neededWidth - ink.width()) / (text.size() - 1);
    outline = Outline(fontFamily, text, spacing);
    ink = outline.boundingRect();
  }

  QTransform fit;
  fit.translate(target.left(), target.top());
  fit.scale(target.width() / ink.width(), heightScale);
  fit.translate(-ink.left(), -ink.top());

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(fit.map(outline), QColor::fromRgb(kTextGrey));
  painter.restore();
}

// Everything but the close glyph, in skin pixels whatever the painter's scale.
void DrawOutlines(QPainter& painter, const QString& fontFamily) {
  DrawTextInto(painter, fontFamily, QStringLiteral("drag files here"), kTopText);
  // Pixel centres sit at half coordinates: the centre of pixel (99, 99) is (99.5, 99.5).
  DrawBullseye(painter, QPointF(99.5, 99.5), kBullseyeBox.width() / 2.0);
  DrawTextInto(painter, fontFamily, QStringLiteral("to resize"), kBottomText);
}

}  // namespace

QImage DrawSkin(const QString& fontFamily) {
  QImage skin(kSkinSide, kSkinSide, QImage::Format_RGB32);
  skin.fill(Qt::white);
  {
    QPainter painter(&skin);
    DrawOutlines(painter, fontFamily);
  }
  DrawCloseGlyph(skin, kCloseGlyph.topLeft());
  return skin;
}

QImage DrawDenseSkin(const QString& fontFamily, qreal scale) {
  const int side = qRound(kSkinSide * scale);
  QImage skin(side, side, QImage::Format_RGB32);
  skin.fill(Qt::white);
  {
    QPainter painter(&skin);
    painter.scale(scale, scale);
    DrawOutlines(painter, fontFamily);
  }
  DrawCloseGlyphScaled(skin, kCloseGlyph.topLeft(), scale);
  return skin;
}

QRect ScaledBox(const QRect& box, qreal scale) {
  return QRect(QPoint(qFloor(box.left() * scale), qFloor(box.top() * scale)),
               QPoint(qCeil((box.right() + 1) * scale) - 1, qCeil((box.bottom() + 1) * scale) - 1));
}

QRect InkBox(const QImage& image, const QRect& area) {
  QRect ink;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixel(x, y) != qRgb(255, 255, 255)) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}
