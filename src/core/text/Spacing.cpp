#include "core/text/Spacing.h"

#include "core/text/Graphemes.h"

#include <QSet>

namespace Spacing {
namespace {

// Both sets hold whole characters in NFC, so a full stop followed by a combining mark is
// a different character and not a sentence end.
const QSet<QString>& sentenceEnd()
{
    static const QSet<QString> set{
        QStringLiteral("."),      QStringLiteral("?"),      QStringLiteral("!"),
        QStringLiteral("\u3002"), QStringLiteral("\u2026"),
    };
    return set;
}

// Full-width marks carry their own spacing, so no space follows them.
const QSet<QString>& fullWidthMarks()
{
    static const QSet<QString> set{
        QStringLiteral("\u3002"),
        QStringLiteral("\u3001"),
        QStringLiteral("\uFF01"),
        QStringLiteral("\uFF1F"),
    };
    return set;
}

bool isKanaOrIdeograph(char32_t scalar)
{
    return (scalar >= 0x3040 && scalar <= 0x30FF) || (scalar >= 0x3400 && scalar <= 0x4DBF) ||
           (scalar >= 0x4E00 && scalar <= 0x9FFF);
}

char32_t firstScalar(const QString& text)
{
    const QChar high = text.at(0);
    if (high.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(high, text.at(1));
    return high.unicode();
}

} // namespace

bool Before::operator==(const Before& other) const
{
    if (kind != other.kind)
        return false;
    return kind != Kind::character || character.normalized(QString::NormalizationForm_C) ==
                                          other.character.normalized(QString::NormalizationForm_C);
}

QString prefix(const QString& text, const Before& before, bool lastInsertEndedSentence)
{
    if (text.isEmpty())
        return {};
    // A character's properties are those of its first scalar; the rest are marks on it.
    const char32_t first = firstScalar(text);
    if (QChar::isSpace(first) || QChar::isPunct(first))
        return {};
    if (isKanaOrIdeograph(first))
        return {};

    const QString space = QStringLiteral(" ");
    switch (before.kind) {
    case Before::Kind::startOfText:
        return {};
    case Before::Kind::unknown:
        return lastInsertEndedSentence ? space : QString();
    case Before::Kind::character: {
        const QString c = before.character.normalized(QString::NormalizationForm_C);
        return sentenceEnd().contains(c) && !fullWidthMarks().contains(c) ? space : QString();
    }
    }
    return {};
}

bool endsSentence(const QString& text)
{
    if (text.isEmpty())
        return false;
    return sentenceEnd().contains(Graphemes::last(text).normalized(QString::NormalizationForm_C));
}

} // namespace Spacing
