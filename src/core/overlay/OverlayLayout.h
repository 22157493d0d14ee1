#pragma once
// Where the overlay pill goes. Points and rectangles are in desktop coordinates with the
// origin at the bottom left and y growing upwards: a rectangle's y() is its bottom edge.
// The overlay converts to the window system's top-left coordinates in one place.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace OverlayLayout {

// Index of the first frame that holds the point, edges included; 0 when none does.
qsizetype screenIndex(const QPointF& containing, const QList<QRectF>& screenFrames);

// A rectangle of `size`, centred horizontally in `area` (x rounded to a whole point,
// halves away from zero) and `bottomOffset` above its bottom edge.
QRectF frame(const QSizeF& size, const QRectF& in, double bottomOffset);

} // namespace OverlayLayout
