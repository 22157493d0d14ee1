/*
 * Reads and writes a vocabulary entry as JSON and hashes it, so that it can serve as a key in
 * hashed containers.
 */
#include "core/protocol/SessionTypes.h"

#include "core/common/JsonFields.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>

std::optional<UserVocabEntry> UserVocabEntry::fromJson(const QJsonValue& value)
{
    JsonFields fields(value);
    UserVocabEntry entry{fields.required<QString>(u"term"),
                         fields.required<QStringList>(u"aliases")};
    if (!fields.ok())
        return std::nullopt;
    return entry;
}

QJsonValue UserVocabEntry::toJson() const
{
    return QJsonObject{{QLatin1String("term"), term},
                       {QLatin1String("aliases"), QJsonArray::fromStringList(aliases)}};
}

size_t qHash(const UserVocabEntry& entry, size_t seed) noexcept
{
    // Each alias goes into the running seed, so their order counts, as it does in operator==;
    // equal entries get equal hashes.
    seed = qHashMulti(seed, entry.term, entry.aliases.size());
    for (const QString& alias : entry.aliases)
        seed = qHashMulti(seed, alias);
    return seed;
}
