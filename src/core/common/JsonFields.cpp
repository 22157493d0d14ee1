#include "core/common/JsonFields.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace Json {

std::optional<QJsonObject> parseObject(const QByteArray& utf8)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

} // namespace Json

namespace Json::detail {

std::optional<qint64> integer(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // toInteger answers its fallback for a fraction or a value out of range; two different
    // fallbacks tell that apart from a stored value equal to one of them.
    const qint64 a = value.toInteger(0);
    if (a != value.toInteger(1)) {
        return std::nullopt;
    }
    return a;
}

} // namespace Json::detail

JsonFields::JsonFields(const QJsonValue& value)
    : m_object(value.toObject())
    , m_ok(value.isObject())
{}

JsonFields::JsonFields(QJsonObject object)
    : m_object(std::move(object))
{}
