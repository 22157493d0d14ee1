#pragma once
// The pill's surface: a coloured glow, the capsule behind the content and the gradient
// border over it. Glass and blurred materials have no counterpart here: the capsule is a dark
// translucent fill where windows can be translucent, an opaque grey otherwise.
#include <QColor>
#include <QConicalGradient>
#include <QList>
#include <QRectF>

class QPainter;

namespace PillSurface {

struct Style
{
    QList<QColor> colors; // the palette: four colours
    double spin = 0;      // degrees the border's gradient has turned
    double borderWidth = 1.2;
    double borderOpacity = 0.7;
    bool opaque = false; // reduced transparency, or no compositor
};

// How far the glow reaches beyond the capsule, in points.
inline constexpr double glowReach = 16;

// Under the content: the glow in the palette's second colour, then the capsule.
void paintBackground(QPainter& painter, const QRectF& pill, const Style& style);
// Over the content: the border, stroked inside the capsule's edge.
void paintBorder(QPainter& painter, const QRectF& pill, const Style& style);

// An angular gradient that sweeps clockwise from `startDegrees` (0: towards the right)
// through the colours and back to the first.
QConicalGradient sweep(const QPointF& centre, double startDegrees, const QList<QColor>& colors);

} // namespace PillSurface
