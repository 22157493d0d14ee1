#pragma once
// The fourteen level bars of the recording pill: capsules three points wide whose heights
// follow the input level, filled with the palette from bottom to top.
#include "app/overlay/OverlayPalette.h"

#include <array>

class QPainter;

namespace LevelBars {

inline constexpr int count = 14;
inline constexpr double barWidth = 3;
inline constexpr double barSpacing = 3;
inline constexpr double width = count * barWidth + (count - 1) * barSpacing;

// Height fractions, bar by bar (see OverlayMotion::amplitude).
using Amplitudes = std::array<double, count>;

// The row of bars from `left`, centred on centreY.
void draw(QPainter& painter, double left, double centreY, const OverlayPalette::Colors& colors,
          const Amplitudes& amplitudes);

} // namespace LevelBars
