/*
 * Holds the fixed palettes, picks one for a look and blends two of them. The palettes are built on
 * first use and handed out by reference, so callers share one copy that lasts as long as the
 * program.
 */
#include "app/overlay/OverlayPalette.h"

namespace OverlayPalette {

Colors mix(const Colors& a, const Colors& b, double f)
{
    if (f <= 0)
        return a;
    if (f >= 1)
        return b;
    Colors out;
    // Walks the length of `a`, so `b` must hold at least as many colours. Halfway between red and
    // amber the first colour is (1, 0.435, 0.175).
    for (qsizetype i = 0; i < a.size(); ++i)
        out << mix(a.at(i), b.at(i), f);
    return out;
}

const Colors& spectrum()
{
    static const Colors p{rgb(0.2, 0.45, 1), rgb(0.6, 0.3, 1), rgb(1, 0.3, 0.65),
                          rgb(0.15, 0.85, 0.9)};
    return p;
}

const Colors& red()
{
    static const Colors p{rgb(1, 0.25, 0.25), rgb(1, 0.45, 0.3), rgb(0.9, 0.15, 0.3),
                          rgb(1, 0.35, 0.35)};
    return p;
}

const Colors& amber()
{
    static const Colors p{rgb(1, 0.62, 0.1), rgb(1, 0.8, 0.2), rgb(1, 0.45, 0.2),
                          rgb(0.95, 0.7, 0.35)};
    return p;
}

const Colors& of(OverlayPhase phase, bool noticeOK, bool isCommand)
{
    switch (phase) {
    case OverlayPhase::notice:
        // The command session is ignored here: a successful notice in one still takes the
        // spectrum.
        return noticeOK ? spectrum() : amber();
    case OverlayPhase::error:
        return red();
    default:
        return isCommand ? amber() : spectrum();
    }
}

double borderWidth(OverlayPhase phase, bool contrast)
{
    return phase == OverlayPhase::processing || contrast ? 2 : 1.2;
}

double borderOpacity(OverlayPhase phase, bool contrast)
{
    return phase == OverlayPhase::processing || contrast ? 1 : 0.7;
}

} // namespace OverlayPalette
