#pragma once
// The bytes of a stored JSON document: the keys of every object in code-point order, and a
// forward slash inside a string written as \/, so one value always gives the same bytes.
// Readers of these files (QJsonDocument) accept both slash forms and any white space.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace JsonFile {

// Pretty-printed (one member per line) or compact.
QByteArray bytes(const QJsonObject& document, QJsonDocument::JsonFormat format);

} // namespace JsonFile
