/*
 * Builds compact JSON text directly in one byte array. canonical starts with an empty array and
 * hands it to appendValue, which calls itself for array elements and object members and leaves
 * strings, keys included, to appendString. Both only append, so what the array already held stays
 * in front.
 */
#include "core/common/JsonWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Json {

// Encoded straight from UTF-16 into the output, as this runs for every vocabulary term and
// alias of a start message.
void appendString(QByteArray& out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    // The array is grown to the worst case, filled through a raw pointer and cut back at the end,
    // so nothing may resize it in between. A lone U+0001 needs the full 2 + 6 = 8 bytes.
    const qsizetype start = out.size();
    // Three bytes per UTF-16 unit at most (a surrogate pair makes four from two), and six
    // for an escaped control character.
    out.resize(start + 2 + 6 * text.size());
    char* o = out.data() + start;
    *o++ = '"';
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p != end) {
        char32_t c = *p++;
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                *o++ = static_cast<char>(c);
                continue;
            }
            *o++ = '\\';
            switch (c) {
            case '"':
            case '\\':
                *o++ = static_cast<char>(c);
                break;
            case '\b':
                *o++ = 'b';
                break;
            case '\f':
                *o++ = 'f';
                break;
            case '\n':
                *o++ = 'n';
                break;
            case '\r':
                *o++ = 'r';
                break;
            case '\t':
                *o++ = 't';
                break;
            default:
                *o++ = 'u';
                *o++ = '0';
                *o++ = '0';
                *o++ = hex[c >> 4];
                *o++ = hex[c & 0xf];
            }
            continue;
        }
        // Two bytes: U+00E9 gives 0xC0 | 0x03 and 0x80 | 0x29, that is C3 A9.
        if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
            continue;
        }
        // The end test comes before the look at the next unit, so a high surrogate in last place
        // reads nothing past the text. The pair D83D DE00 is U+1F600 and becomes F0 9F 98 80.
        if (QChar::isHighSurrogate(c) && p != end && QChar::isLowSurrogate(*p)) {
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), *p++);
            *o++ = static_cast<char>(0xF0 | (c >> 18));
            *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter; // a lone surrogate has no UTF-8 form
        *o++ = static_cast<char>(0xE0 | (c >> 12));
        *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    *o++ = '"';
    // Drops the unused tail: for the text ab, 14 bytes were made ready and 4 remain.
    out.resize(o - out.constData());
}

namespace {

void appendValue(QByteArray& out, const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    // JSON has no undefined, so it is written like null.
    case QJsonValue::Undefined:
        out.append("null");
        return;
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        return;
    case QJsonValue::Double: {
        // 2.0 gives 2 and -0.0 gives 0. Fractions and numbers from 2^53 up get 17 significant
        // digits, enough to read back the same double: 0.1 becomes 0.10000000000000001 and 1e20
        // becomes 1e+20.
        const double number = value.toDouble();
        // Whole numbers as integers; JSON has no form for infinities or NaN.
        if (!std::isfinite(number))
            out.append("null");
        else if (number == std::trunc(number) && std::fabs(number) < 9007199254740992.0)
            out.append(QByteArray::number(static_cast<qint64>(number)));
        else
            out.append(QByteArray::number(number, 'g', 17));
        return;
    }
    case QJsonValue::String:
        appendString(out, value.toString());
        return;
    case QJsonValue::Array: {
        out.append('[');
        bool first = true;
        for (const QJsonValue& element : value.toArray()) {
            if (!first)
                out.append(',');
            first = false;
            appendValue(out, element);
        }
        out.append(']');
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        // QString's < compares UTF-16 code units, whatever the locale, so "B" comes before "a".
        std::sort(keys.begin(), keys.end());
        out.append('{');
        bool first = true;
        for (const QString& key : keys) {
            if (!first)
                out.append(',');
            first = false;
            appendString(out, key);
            out.append(':');
            appendValue(out, object.value(key));
        }
        out.append('}');
        return;
    }
    }
}

} // namespace

QByteArray canonical(const QJsonValue& value)
{
    QByteArray out;
    appendValue(out, value);
    return out;
}

} // namespace Json
