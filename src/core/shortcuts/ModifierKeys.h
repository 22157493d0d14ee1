#pragma once
// A set of modifier keys that tells the left key from the right one, kept as the bit mask
// that stored shortcuts carry. Any mask is accepted; bits outside the nine members ride
// along untouched (only `sideless` drops them).
#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

#include <initializer_list>
#include <optional>

struct ModifierKeys
{
    qint64 rawValue = 0;

    constexpr ModifierKeys() = default;
    constexpr explicit ModifierKeys(qint64 raw)
        : rawValue(raw)
    {}
    constexpr ModifierKeys(std::initializer_list<ModifierKeys> members)
    {
        for (ModifierKeys m : members) {
            rawValue |= m.rawValue;
        }
    }

    // Each left key sits on an even bit and its right partner just above it; `sideless`
    // relies on that layout.
    static const ModifierKeys leftControl, rightControl, leftOption, rightOption, leftShift,
        rightShift, leftCommand, rightCommand, fn;

    // From the device-dependent bits of a keyboard event's flags (macOS values; the platform
    // layer translates). The device-independent bits are ignored: Fn comes only from `fnDown`.
    static ModifierKeys fromDeviceFlags(quint64 deviceFlags, bool fnDown);

    // Every right member replaced by its left partner, `fn` kept, unknown bits dropped.
    constexpr ModifierKeys sideless() const
    {
        return ModifierKeys((rawValue & 0x155) | ((rawValue >> 1) & 0x55));
    }

    // "왼쪽 Ctrl + 왼쪽 Super" with sides, "Ctrl+Super" without; Control, Option (Alt), Shift,
    // Command (Super) in that order whatever the order of pressing, Fn first.
    QString label(bool sides) const;

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(ModifierKeys other) const
    {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    constexpr bool isSubset(ModifierKeys of) const { return of.contains(*this); }
    constexpr bool isSuperset(ModifierKeys of) const { return contains(of); }
    constexpr bool isDisjoint(ModifierKeys with) const { return (rawValue & with.rawValue) == 0; }
    constexpr void insert(ModifierKeys m) { rawValue |= m.rawValue; }
    constexpr void remove(ModifierKeys m) { rawValue &= ~m.rawValue; }

    friend constexpr ModifierKeys operator|(ModifierKeys a, ModifierKeys b)
    {
        return ModifierKeys(a.rawValue | b.rawValue);
    }
    friend constexpr ModifierKeys operator&(ModifierKeys a, ModifierKeys b)
    {
        return ModifierKeys(a.rawValue & b.rawValue);
    }
    friend constexpr ModifierKeys operator^(ModifierKeys a, ModifierKeys b)
    {
        return ModifierKeys(a.rawValue ^ b.rawValue);
    }
    friend constexpr ModifierKeys operator-(ModifierKeys a, ModifierKeys b)
    {
        return ModifierKeys(a.rawValue & ~b.rawValue);
    }
    constexpr bool operator==(const ModifierKeys&) const = default;

    // JSON: the mask as a bare integer.
    static std::optional<ModifierKeys> fromJson(const QJsonValue& json);
    QJsonValue toJson() const { return QJsonValue(rawValue); }

    // The words for "left" and "right" in sided labels; replaced once at launch with the
    // localised ones.
    static QString leftWord();
    static QString rightWord();
    static void setLabelWords(const QString& left, const QString& right);
};

inline constexpr ModifierKeys ModifierKeys::leftControl = ModifierKeys(qint64(1));
inline constexpr ModifierKeys ModifierKeys::rightControl = ModifierKeys(qint64(2));
inline constexpr ModifierKeys ModifierKeys::leftOption = ModifierKeys(qint64(4));
inline constexpr ModifierKeys ModifierKeys::rightOption = ModifierKeys(qint64(8));
inline constexpr ModifierKeys ModifierKeys::leftShift = ModifierKeys(qint64(16));
inline constexpr ModifierKeys ModifierKeys::rightShift = ModifierKeys(qint64(32));
inline constexpr ModifierKeys ModifierKeys::leftCommand = ModifierKeys(qint64(64));
inline constexpr ModifierKeys ModifierKeys::rightCommand = ModifierKeys(qint64(128));
inline constexpr ModifierKeys ModifierKeys::fn = ModifierKeys(qint64(256));

inline size_t qHash(ModifierKeys keys, size_t seed = 0) noexcept
{
    return ::qHash(keys.rawValue, seed);
}
