#pragma once
// The orb of the recording pill: a softened disc turning in the palette's sweep, a highlight,
// and while processing a spinner ring around it. Blurring is the costly part, so each layer is
// made once as a picture per palette and pixel density, then drawn turned and scaled.
#include "app/overlay/OverlayPalette.h"

#include <QImage>
#include <QPointF>

class QPainter;

namespace OrbImages {

inline constexpr double size = 30;    // the disc's diameter, in points
inline constexpr double margin = 9;   // the softened edge beyond it
inline constexpr double ringBox = 40; // the spinner's square

// The disc for one palette, its sweep starting at 0 degrees.
QImage disc(const OverlayPalette::Colors& colors, double pixelsPerPoint);
// The highlight, up and to the left: white fading to clear.
QImage shine(double pixelsPerPoint);
// The spinner at rest: an arc of 0.65 of a turn from the right, clockwise, in the sweep.
QImage ring(const OverlayPalette::Colors& colors, double pixelsPerPoint);

// The orb about `centre` at `scale`, its disc turned 1.5 times `spin` degrees and the ring
// `spin` degrees, the ring at `ringOpacity` (0: none).
void draw(QPainter& painter, const QPointF& centre, double scale,
          const OverlayPalette::Colors& colors, double spin, double ringOpacity);

} // namespace OrbImages
