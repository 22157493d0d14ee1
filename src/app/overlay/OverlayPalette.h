#pragma once
// The pill's colours: a palette of four for each look (the glow, the border's sweep, the orb
// and the bars all take theirs from it), mixed while one look turns into another, and the
// border's weight.
#include "app/overlay/OverlayMotion.h"
#include "app/overlay/OverlayPhase.h"

#include <QColor>
#include <QList>

namespace OverlayPalette {

// Four colours; a bar runs through them from its bottom to its top.
using Colors = QList<QColor>;

inline QColor rgb(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

inline QColor mix(const QColor& a, const QColor& b, double f)
{
    using OverlayMotion::lerp;
    return QColor::fromRgbF(
        float(lerp(a.redF(), b.redF(), f)), float(lerp(a.greenF(), b.greenF(), f)),
        float(lerp(a.blueF(), b.blueF(), f)), float(lerp(a.alphaF(), b.alphaF(), f)));
}

// Colour by colour; at either end the palette itself.
Colors mix(const Colors& a, const Colors& b, double f);

const Colors& spectrum(); // dictation
const Colors& red();      // errors
const Colors& amber();    // commands and refusals

// The palette of a look: a notice in the spectrum or, for a refusal, amber; an error red;
// anything else the spectrum, amber in a command session.
const Colors& of(OverlayPhase phase, bool noticeOK, bool isCommand);

// Heavier and fully opaque while processing, or when the desktop asks for more contrast.
double borderWidth(OverlayPhase phase, bool contrast);
double borderOpacity(OverlayPhase phase, bool contrast);

} // namespace OverlayPalette
