#pragma once
// Whether the last insertion may still be edited or put back, and where it stands. An
// edit must never touch what the user typed, moved or selected since, nor another
// application's text, so every rule checks the time window, the front application and
// the focused element's caret and text.
#include "core/common/RawText.h"
#include "core/text/LastInsertion.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace LastInsertionRule {

// Seconds after `at` during which the last insertion may be edited or restored.
inline constexpr double window = 60;

// Why an edit must not happen; checked in this order.
enum class Refusal {
    nothing,      // there is no last insertion
    expired,      // more than the window has passed since `at`, or `at` is in the future
    otherApp,     // the front application is unknown or did not receive the text
    unreadable,   // the selection, or the text before the caret, cannot be read
    hasSelection, // the focused element has a non-empty selection
    mismatch,     // the text before the caret is not the insertion, or the caret moved
};

} // namespace LastInsertionRule

// The case names ("otherApp"), for log lines.
template <>
inline constexpr auto
    rawTexts<LastInsertionRule::Refusal> = std::to_array<RawText<LastInsertionRule::Refusal>>({
        {LastInsertionRule::Refusal::nothing, "nothing"},
        {LastInsertionRule::Refusal::expired, "expired"},
        {LastInsertionRule::Refusal::otherApp, "otherApp"},
        {LastInsertionRule::Refusal::unreadable, "unreadable"},
        {LastInsertionRule::Refusal::hasSelection, "hasSelection"},
        {LastInsertionRule::Refusal::mismatch, "mismatch"},
    });

namespace LastInsertionRule {

// A selection in the focused element, UTF-16 units; a caret has length 0.
struct Selection
{
    qsizetype location = 0;
    qsizetype length = 0;
    bool operator==(const Selection&) const = default;
};

struct Decision
{
    // The range of the focused text that holds prefix + body; it ends at the caret.
    struct Replace
    {
        qsizetype location = 0;
        qsizetype length = 0;
        bool operator==(const Replace&) const = default;
    };
    struct Refuse
    {
        Refusal reason;
        bool operator==(const Refuse&) const = default;
    };

    std::variant<Replace, Refuse> value;

    bool operator==(const Decision&) const = default;
};

// Reads the focused element's text in (location, length), or nothing when it cannot.
using ReadText = std::function<std::optional<QString>(qsizetype location, qsizetype length)>;

// Absent when the last insertion may still be used now in the front application.
std::optional<Refusal> usable(const std::optional<LastInsertion>& last, const QDateTime& now,
                              std::optional<qint32> frontPID);

// Where the last insertion stands in the focused element, or why it must not be edited.
// `read` is called at most once, before this returns, and is not kept.
Decision decide(const std::optional<LastInsertion>& last, const QDateTime& now,
                std::optional<qint32> frontPID, std::optional<Selection> selection,
                const ReadText& read);

// Absent when a deleted insertion may be put back at `location`: the caret must still be
// exactly where its text began.
std::optional<Refusal> canRestore(const LastInsertion& last, qsizetype location,
                                  const QDateTime& now, std::optional<qint32> frontPID,
                                  std::optional<Selection> selection);

} // namespace LastInsertionRule
