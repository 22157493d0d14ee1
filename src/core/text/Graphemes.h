#pragma once
// User-perceived characters (extended grapheme clusters) of a text. Limits and titles the
// user sees are counted this way, not in UTF-16 units, so an emoji made of several code
// points or a letter with its combining marks counts once.
#include <QString>

namespace Graphemes {

// Number of grapheme clusters; 0 for an empty text.
qsizetype count(const QString& text);

// The first or last grapheme cluster, or an empty text when the text is empty.
QString first(const QString& text);
QString last(const QString& text);

// The first n grapheme clusters (the whole text when it has fewer; empty for n <= 0).
QString left(const QString& text, qsizetype n);

} // namespace Graphemes
