#pragma once
// Text helpers of the vocabulary engine: lines, trimming, code-point order, and how texts
// compare: canonically equivalent forms are the same text, case counts unless a rule folds
// it, and folding covers the whole of Unicode.
#include <QList>
#include <QString>
#include <QStringView>

namespace VocabText {

// Whether a character ends a line: line feed, vertical tab, form feed, carriage return, next
// line, line separator or paragraph separator.
bool isLineBreak(char16_t c);

// The text split at every line break, empty lines dropped (so CR LF is one break).
QList<QStringView> lines(QStringView text);

// Without leading and trailing horizontal white space: the tab and the Unicode space
// separators; line breaks stay.
QStringView trimmed(QStringView text);

// Ordering by Unicode code point (UTF-16 order differs above the surrogates).
bool codePointLess(QStringView a, QStringView b);

// The form under which two texts are equal exactly when they are canonically equivalent.
inline QString canonical(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

inline bool same(const QString& a, const QString& b)
{
    return a == b || canonical(a) == canonical(b);
}

// The form under which two texts are equal when they differ only in case.
inline QString folded(const QString& text)
{
    return canonical(text).toCaseFolded();
}

} // namespace VocabText
