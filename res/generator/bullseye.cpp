#include "bullseye.h"

#include <QPainterPath>

namespace {

// Edge radii on the skin, outermost first.
constexpr std::array<qreal, 5> kSkinRadii = {55.5, 41.5, 31.5, 17.5, 6.5};

}  // namespace

std::array<qreal, 5> BullseyeRadii(qreal outerRadius) {
  std::array<qreal, 5> radii{};
  for (std::size_t i = 0; i < radii.size(); ++i) {
    radii[i] = kSkinRadii[i] * outerRadius / kSkinRadii[0];
  }
  return radii;
}

void DrawBullseye(QPainter& painter, QPointF centre, qreal outerRadius) {
  QPainterPath rings;
  rings.setFillRule(Qt::OddEvenFill);
  for (qreal r : BullseyeRadii(outerRadius)) rings.addEllipse(centre, r, r);
  // One path for all edges, so every edge is anti-aliased once against white, never twice.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(rings, QColor::fromRgb(kBullseyeBlue));
  painter.restore();
}
