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

    // An item as drawn a fraction f of the way from one look to the next.
    struct Placed
    {
        Item item;
        double centre; // from the pill's centre
        double width;  // of the room it takes, its natural width times scale
        double opacity;
        double scale; // drawn at this size about its centre
        bool inTo;    // its content is the next look's
    };
    // Between two rows of one layout, an item that comes or goes grows or shrinks in place
    // while the others make room, so no two items ever overlap (the clock that leaves when
    // recording stops never runs under the badge). Between the recording and the message
    // layouts the two rows cross-fade where each stands. f = 0 gives `from`, 1 gives `to`.
    static std::vector<Placed> between(const PillRow& from, const PillRow& to, double f);

    std::vector<Entry> entries;
    double width = 0; // of the content, without padding
    bool message = false;
    OverlayText::MessageText text;
    OverlayText::ClockText clock;
    QString badge;
};
