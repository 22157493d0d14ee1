/*
 * Decides whether a command result goes to the agent, and shapes text for a notice. oneLine runs
 * folded, then cut, and both count or cut by grapheme, so a combined character is never split.
 */
#include "core/handoff/Handoff.h"

#include "core/text/Graphemes.h"

#include <QRegularExpression>

#include <algorithm>

namespace Handoff {

bool shouldHandOff(const CommandResult& result, bool enabled)
{
    return enabled && result.action.is<CommandAction::Unknown>() && result.unlisted &&
           !result.raw.trimmed().isEmpty();
}

namespace detail {
QString folded(const QString& text)
{
    // Marks go before the folding, so the blanks around a lone ** merge into one.
    QString cleaned = text;
    cleaned.remove(QStringLiteral("**"));
    cleaned.remove(u'`');
    // Every Unicode white space, line breaks included; QString::simplified knows only part of
    // them.
    static const QRegularExpression space(QStringLiteral("\\s+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return cleaned.split(space, Qt::SkipEmptyParts).join(u' ');
}

QString cut(const QString& text, qsizetype maxLength)
{
    if (Graphemes::count(text) <= maxLength)
        return text;
    return Graphemes::left(text, maxLength - 1) + QChar(0x2026);
}
} // namespace detail

QString oneLine(const QString& text, qsizetype maxLength)
{
    return detail::cut(detail::folded(text), std::max<qsizetype>(maxLength, 1));
}

double noticeDuration(const QString& text)
{
    // 10 characters would give 1.8 s and are raised to 2, 50 give 5 s, and from 63 on the result
    // stays at 6.
    const double n = static_cast<double>(Graphemes::count(text));
    return std::min(std::max(n * 0.08 + 1.0, 2.0), 6.0);
}

} // namespace Handoff
