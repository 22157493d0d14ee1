/*
 * Splits, trims and orders UTF-16 text for the vocabulary code. The lines and trimmed results are
 * views into the caller's text, so that text must outlive them.
 */
#include "core/vocab/VocabText.h"

#include <QChar>

namespace VocabText {

bool isLineBreak(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

QList<QStringView> lines(QStringView text)
{
    QList<QStringView> result;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // The end of the text counts as a break, so the last line needs no special case; testing
        // it first keeps text[i] within bounds.
        if (i == text.size() || isLineBreak(text[i].unicode())) {
            // Between CR and LF i equals start, so no empty line is added.
            if (i > start) {
                result.append(text.sliced(start, i - start));
            }
            start = i + 1;
        }
    }
    return result;
}

namespace {
bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}
} // namespace

QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && isHorizontalSpace(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

bool codePointLess(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x != y) {
            // Surrogates (D800-DFFF) stand for code points above FFFF: move them past the
            // rest of the basic plane.
            auto rank = [](char16_t c) -> unsigned {
                // U+1F600 begins with the unit D83D, which is below FF01 as a number; moved to
                // 1D83D it sorts after U+FF01, as its code point does.
                return (c >= 0xD800 && c <= 0xDFFF) ? c + 0x10000u : c;
            };
            return rank(x) < rank(y);
        }
    }
    return a.size() < b.size();
}

} // namespace VocabText
