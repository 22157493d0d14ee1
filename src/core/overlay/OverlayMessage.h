#pragma once
// How long an error message stays on the overlay: long enough to read it.
#include <QString>

namespace OverlayMessage {

inline constexpr double minDuration = 4.0;
inline constexpr double maxDuration = 8.0;

// 1.5 s plus 0.05 s per character (grapheme cluster), kept within min and max.
double duration(const QString& message);

} // namespace OverlayMessage
