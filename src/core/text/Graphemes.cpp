/*
 * Counts and cuts text at the grapheme boundaries that Qt's boundary finder reports, so that no
 * cluster is split. Each function makes its own finder and keeps no state.
 */
#include "core/text/Graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

qsizetype count(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    // The finder starts at position 0, so each step closes one cluster: "e" with a combining
    // accent is two units but one step.
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

QString first(const QString& text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end == -1 ? text.size() : end);
}

QString last(const QString& text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // A new finder stands at the start, where there is no previous boundary.
    finder.toEnd();
    const qsizetype start = finder.toPreviousBoundary();
    return text.mid(start == -1 ? 0 : start);
}

QString left(const QString& text, qsizetype n)
{
    if (n <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // Fewer than n clusters: asking for 5 of "abc" returns all of it.
        if (next == -1)
            return text;
        end = next;
    }
    return text.left(end);
}

} // namespace Graphemes
