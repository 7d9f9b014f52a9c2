#include "icon_picture.h"

#include <QPainter>

#include "bullseye.h"

namespace {

constexpr int kIconSize = 32;
constexpr QRgb kEdgeGrey = qRgb(160, 160, 160);  // keeps the white square visible on white

}  // namespace

QImage DrawIcon() {
  QImage icon(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor::fromRgb(kEdgeGrey), 1.0));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(0.5, 0.5, kIconSize - 1, kIconSize - 1), 4, 4);
  DrawBullseye(painter, QPointF(kIconSize / 2.0, kIconSize / 2.0), 13.5);
  return icon;
}
