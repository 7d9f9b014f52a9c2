#include "icon_picture.h"

#include <QPainter>
#include <cmath>

#include "bullseye.h"

namespace {

// The design, in pixels of the 32 x 32 icon.
constexpr int kDesignSize = 32;
constexpr qreal kCornerRadius = 4;
constexpr qreal kBullseyeRadius = 13.5;
constexpr QRgb kEdgeGrey = qRgb(160, 160, 160);  // keeps the white square visible on white

QString Number(qreal value) { return QString::number(value, 'g', 6); }

}  // namespace

QImage DrawIcon(int size) {
  const qreal unit = qreal(size) / kDesignSize;
  // A whole number of pixels, at least one, so the edge stays sharp at every size.
  const qreal edge = std::max<qreal>(1, std::round(unit));
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor::fromRgb(kEdgeGrey), edge));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(edge / 2, edge / 2, size - edge, size - edge),
                          kCornerRadius * unit, kCornerRadius * unit);
  DrawBullseye(painter, QPointF(size / 2.0, size / 2.0), kBullseyeRadius * unit);
  return icon;
}

QByteArray IconSvg() {
  const qreal centre = kDesignSize / 2.0;
  QString rings;
  for (qreal r : BullseyeRadii(kBullseyeRadius)) {
    // A circle as two half arcs.
    rings += QStringLiteral("M%1 %2a%3 %3 0 1 0 %4 0a%3 %3 0 1 0 %5 0z")
                 .arg(Number(centre - r), Number(centre), Number(r), Number(2 * r), Number(-2 * r));
  }
  const QString svg =
      QStringLiteral(
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
          "viewBox=\"0 0 %1 %1\">\n"
          "  <rect x=\"0.5\" y=\"0.5\" width=\"%2\" height=\"%2\" rx=\"%3\" fill=\"#ffffff\" "
          "stroke=\"%4\" stroke-width=\"1\"/>\n"
          "  <path fill=\"%5\" fill-rule=\"evenodd\" d=\"%6\"/>\n"
          "</svg>\n")
          .arg(QString::number(kDesignSize), QString::number(kDesignSize - 1),
               Number(kCornerRadius), QColor::fromRgb(kEdgeGrey).name(),
               QColor::fromRgb(kBullseyeBlue).name(), rings);
  return svg.toUtf8();
}
