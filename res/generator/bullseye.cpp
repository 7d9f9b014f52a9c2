#include "bullseye.h"

#include <QPainterPath>

namespace {

// Edge radii on the skin, outermost first; with odd-even filling they alternate blue and white.
constexpr qreal kSkinRadii[] = {55.5, 41.5, 31.5, 17.5, 6.5};

}  // namespace

void DrawBullseye(QPainter& painter, QPointF centre, qreal outerRadius) {
  QPainterPath rings;
  rings.setFillRule(Qt::OddEvenFill);
  for (qreal radius : kSkinRadii) {
    qreal r = radius * outerRadius / kSkinRadii[0];
    rings.addEllipse(centre, r, r);
  }
  // One path for all edges, so every edge is anti-aliased once against white, never twice.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(rings, QColor::fromRgb(kBullseyeBlue));
  painter.restore();
}
