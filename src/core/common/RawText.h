#pragma once
// Enumerations with raw texts: one table per enumeration, beside it, read both ways by toRaw
// and fromRaw. Comparisons are exact and case-sensitive; an unknown text gives no value.
//
//     enum class PolishMode { minimal, off };
//     template <>
//     inline constexpr auto rawTexts<PolishMode> = std::to_array<RawText<PolishMode>>({
//         {PolishMode::minimal, "minimal"},
//         {PolishMode::off, "off"},
//     });
//
//     toRaw(PolishMode::off)          // "off"
//     fromRaw<PolishMode>(u"minimal") // PolishMode::minimal; u"Minimal" gives none
//
// The table's order is the enumeration's order where one is shown or iterated (rawValues).
#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>

// One row of a table: a value and its raw text (ASCII).
template <typename E> struct RawText
{
    E value;
    const char* raw;
};

// The table of an enumeration; only the enumerations that specialise it have raw texts.
template <typename E> inline constexpr auto rawTexts = nullptr;

template <typename E>
concept HasRawTexts =
    std::is_enum_v<E> && !std::is_null_pointer_v<std::remove_cvref_t<decltype(rawTexts<E>)>>;

namespace RawTextDetail {
constexpr bool sameText(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// No value and no text stands in a table twice, so both directions are functions.
template <typename E> constexpr bool oneToOne()
{
    const auto& table = rawTexts<E>;
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (std::size_t j = i + 1; j < table.size(); ++j) {
            if (table[i].value == table[j].value || sameText(table[i].raw, table[j].raw)) {
                return false;
            }
        }
    }
    return true;
}
} // namespace RawTextDetail

template <HasRawTexts E> QString toRaw(E value)
{
    static_assert(RawTextDetail::oneToOne<E>());
    for (const RawText<E>& row : rawTexts<E>) {
        if (row.value == value) {
            return QLatin1String(row.raw);
        }
    }
    return QString();
}

template <HasRawTexts E> std::optional<E> fromRaw(QStringView raw)
{
    static_assert(RawTextDetail::oneToOne<E>());
    for (const RawText<E>& row : rawTexts<E>) {
        if (raw == QLatin1String(row.raw)) {
            return row.value;
        }
    }
    return std::nullopt;
}

// A JSON string holding exactly a raw text; anything else gives no value.
template <HasRawTexts E> std::optional<E> fromJsonRaw(const QJsonValue& value)
{
    if (!value.isString()) {
        return std::nullopt;
    }
    return fromRaw<E>(value.toString());
}

// Every value of the table, in its order.
template <HasRawTexts E> constexpr auto rawValues()
{
    constexpr auto& table = rawTexts<E>;
    std::array<E, table.size()> values{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        values[i] = table[i].value;
    }
    return values;
}
