#pragma once
// The content of one look of the pill, as a row of items centred in the capsule: orb, bars
// and optionally the clock and the badge while recording or processing; the symbol and the
// text for a message. The capsule is the row's width plus the padding.
#include "app/overlay/OverlayPhase.h"
#include "app/overlay/OverlayText.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

struct PillRow
{
    enum class Item { orb, bars, clock, badge, icon, message };

    struct Entry
    {
        Item item;
        double width;
        double centre = 0; // from the pill's centre
    };

    static constexpr double padding = 12; // left and right of the content
    static constexpr double spacing = 10; // between the items

    // The row of a look at `date` (the clock's present moment). maxDuration: the toggle
    // limit, near which the clock warns.
    static PillRow of(OverlayPhase phase, const std::optional<QString>& message,
                      const std::optional<QString>& badge, bool isCommand,
                      const std::optional<QDateTime>& timerStart, double maxDuration,
                      const QDateTime& date);

    const Entry* find(Item item) const;

    std::vector<Entry> entries;
    double width = 0; // of the content, without padding
    bool message = false;
    OverlayText::MessageText text;
    OverlayText::ClockText clock;
    QString badge;
};
