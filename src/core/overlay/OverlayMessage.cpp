/*
 * Turns a message's grapheme count into seconds on screen.
 */
#include "core/overlay/OverlayMessage.h"

#include "core/text/Graphemes.h"

#include <algorithm>

namespace OverlayMessage {

double duration(const QString& message)
{
    const double n = static_cast<double>(Graphemes::count(message));
    // An empty text up to 50 characters gives 4 s, 80 give 5.5, 130 or more 8.
    return std::min(std::max(n * 0.05 + 1.5, minDuration), maxDuration);
}

} // namespace OverlayMessage
