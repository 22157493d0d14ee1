#pragma once
// The text of one member of a JSON object exactly as it was written, for values that must go
// back byte for byte (a JSON-RPC id: a string stays a string with its escapes, an integer
// beyond 2^53 keeps every digit, which a parsed QJsonValue cannot promise).
#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <optional>

namespace Json {

// The value text of the top-level member `key` of `object`, which must already be known to be
// a valid JSON object (parse it first); the last one when the key is repeated, as the parser
// keeps. None when the key is absent.
std::optional<QByteArray> memberText(QByteArrayView object, QStringView key);

} // namespace Json
