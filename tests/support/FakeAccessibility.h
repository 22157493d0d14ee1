/*
 * Answers each query from public fields that the test may change between calls. A reference is
 * compared with `focused` at the time of the call, so one taken earlier stops answering once the
 * focus moves. `trusted` is only reported: the queries about an element do not look at it.
 * setSelection() changes `selection`, which selectedRange() and caretContext() then read.
 */
#pragma once
// An accessibility service played by the test: one focused element with the role, owner,
// selection and text it sets. Counts calls, so a test sees what was asked.
#include "platform/Accessibility.h"

#include <QList>

#include <algorithm>

class FakeAccessibility : public Accessibility
{
public:
    bool trusted = true;
    bool enables = true; // an enable request turns `trusted` on
    int enableRequests = 0;
    std::optional<AccessibleRef> focused = AccessibleRef{":1.7", "/field"};
    Role focusedRole = Role::other;
    std::optional<qint32> pid = 4242;
    std::optional<TextRange> selection;
    QString contents; // the focused element's text
    bool hasText = true;
    bool takesSelection = true;                // answers a selection request with true
    std::optional<TextRange> movesSelectionTo; // where the element puts a requested selection
    QList<TextRange> selectionRequests;
    int calls = 0;

    bool isTrusted(const QDeadlineTimer&) override
    {
        ++calls;
        return trusted;
    }
    bool enable(const QDeadlineTimer&) override
    {
        ++calls;
        ++enableRequests;
        if (enables)
            trusted = true;
        return enables;
    }
    std::optional<AccessibleRef> focusedElement(const QDeadlineTimer&) override
    {
        ++calls;
        return focused;
    }
    std::optional<Role> role(const AccessibleRef& e, const QDeadlineTimer&) override
    {
        ++calls;
        return isFocused(e) ? std::optional(focusedRole) : std::nullopt;
    }
    std::optional<qint32> processId(const AccessibleRef& e, const QDeadlineTimer&) override
    {
        ++calls;
        return isFocused(e) ? pid : std::nullopt;
    }
    std::optional<TextRange> selectedRange(const AccessibleRef& e, const QDeadlineTimer&) override
    {
        ++calls;
        return isFocused(e) && hasText ? selection : std::nullopt;
    }
    std::optional<CaretContext> caretContext(const AccessibleRef& e, int maxCharacters,
                                             const QDeadlineTimer&) override
    {
        ++calls;
        if (!isFocused(e) || !hasText || !selection || selection->location > contents.size())
            return std::nullopt;
        // Only text before the selection's start is given, cut to the nearest `maxCharacters`.
        // With location 5 in "hello world" and a limit of 3, `from` is 2 and the text is "llo";
        // with location 2 the clamp makes `from` 0.
        const qsizetype from = std::max<qsizetype>(0, selection->location - maxCharacters);
        return CaretContext{selection->location == 0,
                            contents.mid(from, selection->location - from)};
    }
    std::optional<QString> text(const AccessibleRef& e, TextRange r, const QDeadlineTimer&) override
    {
        ++calls;
        // A range may end exactly at the end of the text: of four characters, 2 + 2 passes and 3 +
        // 2 gives none.
        if (!isFocused(e) || !hasText || r.location < 0 || r.length < 0 ||
            r.location + r.length > contents.size())
            return std::nullopt;
        return contents.mid(r.location, r.length);
    }

    bool setSelection(const AccessibleRef& e, TextRange r, const QDeadlineTimer&) override
    {
        ++calls;
        // Kept before the checks, so refused requests are listed too.
        selectionRequests.append(r);
        if (!isFocused(e) || !hasText || !takesSelection || r.location < 0 || r.length < 0 ||
            r.location + r.length > contents.size())
            return false;
        // The answer is true even when the element puts the selection elsewhere, so a caller
        // learns the real range only by reading it back.
        selection = movesSelectionTo.value_or(r);
        return true;
    }

    // The caret at the end of `text`.
    void caretAfter(const QString& text)
    {
        contents = text;
        selection = TextRange{text.size(), 0};
    }

private:
    bool isFocused(const AccessibleRef& e) const { return focused && *focused == e; }
};
