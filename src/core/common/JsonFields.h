#pragma once
// Reading received and stored JSON. Json::read<T> answers the value of one JSON value when it
// has T's form, and JsonFields reads the members of an object by name, each one required or
// optional; a decoder reads every member it knows and then asks ok() once.
//
//     JsonFields fields(json);
//     const QString id = fields.required<QString>(u"id");
//     const std::optional<qint64> keyCode = fields.optional<qint64>(u"keyCode");
//     if (!fields.ok())
//         return std::nullopt;
//
// The forms of T:
//   QString                 a string
//   bool                    a boolean (not a number)
//   double                  any number, infinities included (a member can ask for a finite
//                           one with `accept`)
//   qint64                  an integer: a number that is a whole value within 64 bits; 3 and
//                           3.0 are the integer 3; 3.5, 1e19, "3", true and null are not
//                           integers
//   QJsonArray, QJsonObject an array, an object
//   QList<T>                an array whose every element has T's form (QStringList too)
//   QMap<QString, T>        an object whose every member has T's form
//   an enumeration          a string holding exactly one of its raw texts (fromJsonRaw)
//   a record                whatever its static fromJson(const QJsonValue&) accepts
#include "core/common/RawText.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>

#include <optional>
#include <type_traits>
#include <utility>

namespace Json {

// A JSON text holding one object; anything else (not JSON, an array) gives none.
std::optional<QJsonObject> parseObject(const QByteArray& utf8);

namespace detail {
std::optional<qint64> integer(const QJsonValue& value);

template <typename T> struct IsList : std::false_type
{
};
template <typename T> struct IsList<QList<T>> : std::true_type
{
    using Element = T;
};
template <typename T> struct IsStringMap : std::false_type
{
};
template <typename T> struct IsStringMap<QMap<QString, T>> : std::true_type
{
    using Element = T;
};
template <typename T> inline constexpr bool noForm = false;
} // namespace detail

template <typename T> std::optional<T> read(const QJsonValue& value)
{
    if constexpr (std::is_same_v<T, QString>) {
        return value.isString() ? std::optional<T>(value.toString()) : std::nullopt;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value.isBool() ? std::optional<T>(value.toBool()) : std::nullopt;
    } else if constexpr (std::is_same_v<T, double>) {
        return value.isDouble() ? std::optional<T>(value.toDouble()) : std::nullopt;
    } else if constexpr (std::is_same_v<T, qint64>) {
        return detail::integer(value);
    } else if constexpr (std::is_same_v<T, QJsonArray>) {
        return value.isArray() ? std::optional<T>(value.toArray()) : std::nullopt;
    } else if constexpr (std::is_same_v<T, QJsonObject>) {
        return value.isObject() ? std::optional<T>(value.toObject()) : std::nullopt;
    } else if constexpr (HasRawTexts<T>) {
        return fromJsonRaw<T>(value);
    } else if constexpr (detail::IsList<T>::value) {
        if (!value.isArray()) {
            return std::nullopt;
        }
        const QJsonArray array = value.toArray();
        T list;
        list.reserve(array.size());
        for (const QJsonValue& element : array) {
            auto decoded = read<typename detail::IsList<T>::Element>(element);
            if (!decoded) {
                return std::nullopt; // one bad element spoils the whole list
            }
            list.append(std::move(*decoded));
        }
        return list;
    } else if constexpr (detail::IsStringMap<T>::value) {
        if (!value.isObject()) {
            return std::nullopt;
        }
        const QJsonObject object = value.toObject();
        T map;
        for (auto it = object.begin(); it != object.end(); ++it) {
            auto decoded = read<typename detail::IsStringMap<T>::Element>(it.value());
            if (!decoded) {
                return std::nullopt;
            }
            map.insert(it.key(), std::move(*decoded));
        }
        return map;
    } else if constexpr (requires { T::fromJson(value); }) {
        return T::fromJson(value);
    } else {
        static_assert(detail::noForm<T>, "a type without a JSON form");
    }
}

} // namespace Json

class JsonFields
{
public:
    // A value that is no object has no fields: the reader has failed from the start.
    explicit JsonFields(const QJsonValue& value);
    explicit JsonFields(QJsonObject object);

    // Every member read so far had its form, and every required one was there.
    bool ok() const { return m_ok; }

    // A required member: absent, null, of another form or refused by `accept` fails the
    // reader, and the answer is then T's empty value.
    template <typename T> T required(QStringView key, bool (*accept)(const T&) = nullptr)
    {
        return member<T>(key, true, accept).value_or(T());
    }

    // An optional member: absent or null is none; another form, or a value `accept` refuses,
    // fails the reader.
    template <typename T>
    std::optional<T> optional(QStringView key, bool (*accept)(const T&) = nullptr)
    {
        return member<T>(key, false, accept);
    }

private:
    template <typename T>
    std::optional<T> member(QStringView key, bool isRequired, bool (*accept)(const T&))
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull()) {
            m_ok = m_ok && !isRequired;
            return std::nullopt;
        }
        auto decoded = Json::read<T>(value);
        if (!decoded || (accept && !accept(*decoded))) {
            m_ok = false;
            return std::nullopt;
        }
        return decoded;
    }

    QJsonObject m_object;
    bool m_ok = true;
};
