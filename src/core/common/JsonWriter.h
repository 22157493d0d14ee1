#pragma once
// Writing JSON whose exact bytes matter: the gateway's start message, the agent's MCP
// configuration. One form only: compact (no white space), the keys of every object in sorted
// order, "/" and non-ASCII text unescaped; only the quotation mark, the backslash and control
// characters are escaped.
#include <QByteArray>
#include <QJsonValue>
#include <QStringView>

namespace Json {

// Appends the text as a JSON string (UTF-8, quotes included). A lone surrogate becomes
// U+FFFD, as it has no UTF-8 form.
void appendString(QByteArray& out, QStringView text);

// The canonical text of a value. Whole numbers below 2^53 are written as integers (90000,
// not 90000.0); a number JSON cannot hold (an infinity, NaN) is written as null.
QByteArray canonical(const QJsonValue& value);

} // namespace Json
