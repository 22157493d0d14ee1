#include "core/protocol/SessionTypes.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>

std::optional<UserVocabEntry> UserVocabEntry::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue term = object.value(QLatin1String("term"));
    const QJsonValue aliases = object.value(QLatin1String("aliases"));
    if (!term.isString() || !aliases.isArray())
        return std::nullopt;
    UserVocabEntry entry{term.toString(), {}};
    const QJsonArray list = aliases.toArray();
    entry.aliases.reserve(list.size());
    for (const QJsonValue& alias : list) {
        if (!alias.isString())
            return std::nullopt;
        entry.aliases.append(alias.toString());
    }
    return entry;
}

QJsonValue UserVocabEntry::toJson() const
{
    return QJsonObject{{QLatin1String("term"), term},
                       {QLatin1String("aliases"), QJsonArray::fromStringList(aliases)}};
}

size_t qHash(const UserVocabEntry& entry, size_t seed) noexcept
{
    seed = qHashMulti(seed, entry.term, entry.aliases.size());
    for (const QString& alias : entry.aliases)
        seed = qHashMulti(seed, alias);
    return seed;
}
