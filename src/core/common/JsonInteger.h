#pragma once
// Integer fields of stored and received JSON: a number that is a whole value within 64 bits.
// 65 and 65.0 are the integer 65; 65.5, "65", true and null are not integers.
#include <QJsonValue>

#include <optional>

std::optional<qint64> jsonInteger(const QJsonValue& json);
