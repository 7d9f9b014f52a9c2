// The blue bull's-eye shared by the skin and the icon.
#pragma once

#include <QPainter>
#include <QPointF>
#include <array>

inline constexpr QRgb kBullseyeBlue = qRgb(99, 154, 206);

// The edge radii, outermost first, for an outer edge at outerRadius; the inner ones keep the
// skin's proportions (55.5 / 41.5 / 31.5 / 17.5 / 6.5 px there). Filled odd-even, the rings
// between them alternate blue and white.
std::array<qreal, 5> BullseyeRadii(qreal outerRadius);

// Two rings and a centre dot around centre, the outer edge at outerRadius.
void DrawBullseye(QPainter& painter, QPointF centre, qreal outerRadius);
