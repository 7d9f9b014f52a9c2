// The blue bull's-eye shared by the skin and the icon.
#pragma once

#include <QPainter>
#include <QPointF>

inline constexpr QRgb kBullseyeBlue = qRgb(99, 154, 206);

// Two rings and a centre dot around centre, the outer edge at outerRadius; the inner radii keep
// the skin's proportions (55.5 / 41.5 / 31.5 / 17.5 / 6.5 px there).
void DrawBullseye(QPainter& painter, QPointF centre, qreal outerRadius);
