#pragma once
// What the pill writes and how it is set: the message (one line, or two wrapped in the wrap
// width with the rest cut short), the recording clock in even digit cells, the mode or
// command badge, and the symbols beside them. Texts are shaped once and then copied, as
// the clock and badge come back every frame.
#include "app/overlay/OverlayPhase.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

namespace OverlayText {

inline constexpr double messageWrapWidth = 440;
inline constexpr double iconSize = 18; // the message symbol's box

// A message as laid out: its lines as drawn, the last one elided when cut short.
struct MessageText
{
    QStringList lines;
    double width = 0;
};

// The elapsed time of a toggle recording; near its limit it turns bold and red.
struct ClockText
{
    QString label;
    bool near = false;
};

// One line at its natural width when it fits `available`; otherwise at most two lines
// wrapped in the wrap width, broken between words (inside a word only when it alone is too
// wide), the second cut short with an ellipsis when the text goes on.
MessageText layoutMessage(const QString& text, double available);
double clockWidth(const ClockText& clock);
QSizeF badgeSize(const QString& text, bool command);

// Each item from `left`, centred on centreY.
void drawMessage(QPainter& painter, double left, double centreY, const MessageText& text);
void drawClock(QPainter& painter, double left, double centreY, const ClockText& clock);
void drawBadge(QPainter& painter, double left, double centreY, const QString& text, bool command);
// The message's symbol about `centre`: a warning for an error, a check for a notice that
// reports success, a question mark for a refusal.
void drawMessageIcon(QPainter& painter, const QPointF& centre, OverlayPhase phase, bool noticeOK);

} // namespace OverlayText
