#pragma once
// Drawing the overlay cheaply, frame after frame. Qt's raster engine hands every fill of more
// than about a hundred spans (rows, or the many short spans of antialiased edges) to worker
// threads; for shapes as small as the pill's, waking them costs far more than the fill. So
// what does not change is drawn once into an image and then copied pixel for pixel, in bands
// of few rows, and what does change is drawn in such bands too.
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace PixelGrid {

// Device pixels per point of the painter as it stands (its pixel density times any scaling).
double deviceScale(const QPainter& painter);

// Where an image drawn 1:1 goes: the whole device pixel where it starts, and the drawing's
// fraction of a pixel inside it (in eighths, which the eye cannot tell apart). Only for a
// painter that moves and scales evenly, without turning.
struct Placement
{
    QPoint origin;  // device pixel of the image's top left
    QPointF offset; // device position of the drawing's top left inside the image
    double scale;   // device pixels per point
};
std::optional<Placement> place(const QPainter& painter, const QPointF& topLeft,
                               double marginPoints);
// What a cached image made for a placement is good for: its offset and scale.
QString key(const Placement& at);

// Copies the image's pixels to the placement, in bands.
void blit(QPainter& painter, const Placement& at, QImage image);

// Draws what `paint` draws within `bounds`: made once for this key, scale and offset, then
// copied. Drawn directly where the painter turns.
void drawCached(QPainter& painter, const QString& key, const QRectF& bounds,
                const std::function<void(QPainter&)>& paint);

// Calls `draw` once per band of few device rows of `bounds`, clipped to it.
void inBands(QPainter& painter, const QRectF& bounds, const std::function<void()>& draw);

} // namespace PixelGrid
