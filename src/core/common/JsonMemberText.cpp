/*
 * Finds one top-level member of a JSON object and answers the exact bytes of its value. memberText
 * walks the members with a Scanner, which holds the read position: take steps over punctuation,
 * value steps over a key or a value and answers its slice. The scanner checks only as much syntax
 * as it needs to see where a value ends, so the text must already have passed a parser.
 */
#include "core/common/JsonMemberText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Json {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Reads forward only. The slices it answers point into the caller's bytes, so they live no longer
// than those.
class Scanner
{
public:
    explicit Scanner(QByteArrayView text)
        : m_text(text)
    {}

    void skipSpace()
    {
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
    }

    bool take(char c)
    {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // From the opening quotation mark to past the closing one.
    bool skipString()
    {
        if (m_pos >= m_text.size() || m_text[m_pos] != '"')
            return false;
        // A backslash also skips the byte after it, so the escaped quotation mark in "a\"b" does
        // not end the string.
        for (++m_pos; m_pos < m_text.size(); ++m_pos) {
            if (m_text[m_pos] == '\\')
                ++m_pos;
            else if (m_text[m_pos] == '"') {
                ++m_pos;
                return true;
            }
        }
        return false;
    }

    // One value of any kind; answers its text.
    std::optional<QByteArrayView> value()
    {
        skipSpace();
        const qsizetype start = m_pos;
        if (m_pos >= m_text.size())
            return std::nullopt;
        const char first = m_text[m_pos];
        if (first == '"') {
            if (!skipString())
                return std::nullopt;
        } else if (first == '{' || first == '[') {
            // Both bracket kinds share one counter, which is enough for valid JSON. Strings are
            // skipped whole, so their brackets do not count: [1,{"a":"]"}] goes 1, 2, 1, 0.
            int depth = 0;
            while (m_pos < m_text.size()) {
                const char c = m_text[m_pos];
                if (c == '"') {
                    if (!skipString())
                        return std::nullopt;
                    continue;
                }
                ++m_pos;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    break;
            }
            if (depth != 0)
                return std::nullopt;
        } else {
            // A number, true, false or null ends before white space, a comma or a closing bracket,
            // which is left for the next take.
            while (m_pos < m_text.size() && !isSpace(m_text[m_pos]) && m_text[m_pos] != ',' &&
                   m_text[m_pos] != '}' && m_text[m_pos] != ']')
                ++m_pos;
        }
        return m_text.sliced(start, m_pos - start);
    }

private:
    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

// A key as its text means it, escapes resolved.
QString keyText(QByteArrayView quoted)
{
    if (!quoted.contains('\\'))
        return QString::fromUtf8(quoted.sliced(1, quoted.size() - 2));
    const QByteArray wrapped = '[' + quoted.toByteArray() + ']';
    return QJsonDocument::fromJson(wrapped).array().at(0).toString();
}

} // namespace

std::optional<QByteArray> memberText(QByteArrayView object, QStringView key)
{
    Scanner scan(object);
    if (!scan.take('{') || scan.take('}'))
        return std::nullopt;
    std::optional<QByteArray> found;
    do {
        const std::optional<QByteArrayView> name = scan.value();
        if (!name || !name->startsWith('"') || !scan.take(':'))
            return found;
        const std::optional<QByteArrayView> value = scan.value();
        if (!value)
            return found;
        if (keyText(*name) == key)
            found = value->toByteArray();
    } while (scan.take(','));
    return found;
}

} // namespace Json
