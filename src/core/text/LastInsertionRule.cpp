/*
 * Decides whether the last insertion may be edited or a deleted one restored, without changing
 * anything itself. Both decisions test the time and the front application before the caret, and
 * the first failing test gives the reason; decide reads the focused text last, once the other
 * tests have passed.
 */
#include "core/text/LastInsertionRule.h"

namespace LastInsertionRule {
namespace {

// Exactly the window after `at` is still inside; a clock set back puts `now` before `at`,
// which is outside.
bool withinWindow(const LastInsertion& last, const QDateTime& now)
{
    // msecsTo gives 0 for an invalid time, which would otherwise pass as just inserted.
    if (!last.at.isValid() || !now.isValid())
        return false;
    const qint64 elapsed = last.at.msecsTo(now);
    // An elapsed time of 60000 ms is accepted and 60001 ms refused.
    return elapsed >= 0 && elapsed <= qint64(window * 1000);
}

bool sameApp(const LastInsertion& last, std::optional<qint32> frontPID)
{
    // An unknown front application matches no insertion.
    return frontPID && *frontPID == last.pid;
}

Decision refuse(Refusal reason)
{
    return Decision{Decision::Refuse{reason}};
}

} // namespace

std::optional<Refusal> usable(const std::optional<LastInsertion>& last, const QDateTime& now,
                              std::optional<qint32> frontPID)
{
    if (!last)
        return Refusal::nothing;
    if (!withinWindow(*last, now))
        return Refusal::expired;
    if (!sameApp(*last, frontPID))
        return Refusal::otherApp;
    return std::nullopt;
}

Decision decide(const std::optional<LastInsertion>& last, const QDateTime& now,
                std::optional<qint32> frontPID, std::optional<Selection> selection,
                const ReadText& read)
{
    // Also guarantees that `last` holds a value below, where it is dereferenced unchecked.
    if (const auto refusal = usable(last, now, frontPID))
        return refuse(*refusal);
    const QString text = last->inserted();
    const qsizetype n = text.size();
    if (!selection)
        return refuse(Refusal::unreadable);
    if (selection->length != 0)
        return refuse(Refusal::hasSelection);
    // The insertion has to fit before the caret: with 5 units and the caret at 3, the start would
    // be negative.
    if (n < 1 || selection->location < n)
        return refuse(Refusal::mismatch);
    // A caret at 12 after an insertion of 5 units gives the range from 7, 5 units long.
    const qsizetype start = selection->location - n;
    // An empty reader counts as a failed read.
    const std::optional<QString> before = read ? read(start, n) : std::nullopt;
    if (!before)
        return refuse(Refusal::unreadable);
    // Canonically equivalent texts are the same text to the user.
    if (before->normalized(QString::NormalizationForm_C) !=
        text.normalized(QString::NormalizationForm_C))
        return refuse(Refusal::mismatch);
    return Decision{Decision::Replace{start, n}};
}

std::optional<Refusal> canRestore(const LastInsertion& last, qsizetype location,
                                  const QDateTime& now, std::optional<qint32> frontPID,
                                  std::optional<Selection> selection)
{
    if (!withinWindow(last, now))
        return Refusal::expired;
    if (!sameApp(last, frontPID))
        return Refusal::otherApp;
    if (!selection)
        return Refusal::unreadable;
    if (selection->length != 0)
        return Refusal::hasSelection;
    // The text is already gone, so there is nothing to read and compare; the caret's position
    // alone shows whether the place still fits.
    if (selection->location != location)
        return Refusal::mismatch;
    return std::nullopt;
}

} // namespace LastInsertionRule
