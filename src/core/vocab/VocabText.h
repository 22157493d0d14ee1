#pragma once
// How the vocabulary engine compares texts: canonically equivalent forms are the same text,
// case counts unless a rule folds it, and folding covers the whole of Unicode.
#include <QString>

namespace VocabText {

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

// Ordering by Unicode code point (UTF-16 order differs above U+FFFF).
inline bool codePointLess(const QString& a, const QString& b)
{
    return a.toUcs4() < b.toUcs4();
}

} // namespace VocabText
