/*
 * Lays out the pill's content along one axis: `of` chooses the items for a phase and gives each a
 * centre, and `between` blends two finished rows into what a transition draws. Positions come from
 * adding widths and gaps left to right, then shifting by half the total, so zero is the middle.
 */
#include "app/overlay/PillRow.h"

#include "app/overlay/LevelBars.h"
#include "app/overlay/OrbImages.h"
#include "app/overlay/RecordingOverlay.h"
#include "core/overlay/RecordingClock.h"

PillRow PillRow::of(OverlayPhase phase, const std::optional<QString>& message,
                    const std::optional<QString>& badge, bool isCommand,
                    const std::optional<QDateTime>& timerStart, double maxDuration,
                    const QDateTime& date)
{
    using namespace OverlayText;
    PillRow row;
    // An error or notice without a message falls back to the orb and bars.
    const bool messageLayout =
        (phase == OverlayPhase::error || phase == OverlayPhase::notice) && message;
    if (messageLayout) {
        row.message = true;
        const double available = RecordingOverlay::panelWidth - 2 * padding - iconSize - spacing;
        row.text = layoutMessage(*message, available);
        row.entries.push_back({Item::icon, iconSize});
        row.entries.push_back({Item::message, row.text.width});
    } else {
        row.entries.push_back({Item::orb, OrbImages::size});
        row.entries.push_back({Item::bars, LevelBars::width});
        if (phase == OverlayPhase::recording && timerStart) {
            const double elapsed = timerStart->msecsTo(date) / 1000.0;
            row.clock = {RecordingClock::label(elapsed),
                         RecordingClock::nearLimit(elapsed, maxDuration)};
            row.entries.push_back({Item::clock, clockWidth(row.clock)});
        }
        if (badge) {
            row.badge = *badge;
            row.entries.push_back({Item::badge, badgeSize(*badge, isCommand).width()});
        }
    }
    for (const auto& e : row.entries)
        row.width += e.width;
    // Either branch adds at least two items, so the unsigned size minus one cannot wrap. Widths 20
    // and 30 make a row of 60, with centres at -20 and 15.
    row.width += spacing * double(row.entries.size() - 1);
    double x = -row.width / 2;
    for (auto& e : row.entries) {
        e.centre = x + e.width / 2;
        x += e.width + spacing;
    }
    return row;
}

// The pointer reaches into `entries`: null for an absent item, dangling once the vector changes or
// the row goes.
const PillRow::Entry* PillRow::find(Item item) const
{
    for (const Entry& e : entries)
        if (e.item == item)
            return &e;
    return nullptr;
}

std::vector<PillRow::Placed> PillRow::between(const PillRow& from, const PillRow& to, double f)
{
    std::vector<Placed> out;
    if (from.message != to.message) {
        for (const Entry& e : from.entries)
            out.push_back({e.item, e.centre, e.width, 1 - f, 1, false});
        for (const Entry& e : to.entries)
            out.push_back({e.item, e.centre, e.width, f, 1, true});
        return out;
    }
    // The items of both rows in the order of a row; each takes its share of the width, and
    // the spacing before it in the same share.
    double total = 0;
    // The enum's order must match the order in which `of` adds items, with `message` last, or
    // items would jump when a transition starts.
    for (int i = 0; i <= int(Item::message); ++i) {
        const auto item = Item(i);
        const Entry* a = from.find(item);
        const Entry* b = to.find(item);
        if (!a && !b)
            continue;
        // An arriving item has neither width nor gap at f = 0, so the row starts exactly as
        // `from`. At f = 0.25 a staying width going from 40 to 60 is 45, and a leaving 40 is down
        // to 30.
        const double share = a && b ? 1.0 : b ? f : 1 - f;
        const double width =
            a && b ? a->width + (b->width - a->width) * f : (b ? b->width : a->width) * share;
        if (!out.empty())
            total += spacing * share;
        out.push_back({item, total + width / 2, width, share, a && b ? 1.0 : share, b != nullptr});
        total += width;
    }
    for (Placed& placed : out)
        placed.centre -= total / 2;
    return out;
}
