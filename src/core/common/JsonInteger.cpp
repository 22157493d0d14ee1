#include "core/common/JsonInteger.h"

std::optional<qint64> jsonInteger(const QJsonValue& json)
{
    if (!json.isDouble()) {
        return std::nullopt;
    }
    // toInteger answers its fallback for a fraction or a value out of range; two different
    // fallbacks tell that apart from a stored value equal to one of them.
    const qint64 a = json.toInteger(0);
    if (a != 0 || json.toInteger(1) == 0) {
        return a;
    }
    return std::nullopt;
}
