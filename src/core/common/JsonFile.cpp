#include "core/common/JsonFile.h"

namespace JsonFile {

QByteArray bytes(const QJsonObject& document, QJsonDocument::JsonFormat format)
{
    // QJsonObject keeps its keys sorted, and the writer escapes no slash. Outside strings a
    // JSON text holds no "/", and no byte of a multi-byte UTF-8 sequence is 0x2F, so every
    // "/" byte is a slash inside a string.
    QByteArray text = QJsonDocument(document).toJson(format);
    text.replace('/', "\\/");
    return text;
}

} // namespace JsonFile
