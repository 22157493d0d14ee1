#pragma once
// Text helpers of the vocabulary engine's readers: lines, trimming and code-point order.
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

} // namespace VocabText
