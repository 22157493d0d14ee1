#pragma once
// The one spoken command the application recognises itself rather than the gateway:
// importing the vocabulary of the project in front, said in Korean, Japanese or English.
#include <QHashFunctions>
#include <QString>

#include <optional>

struct LocalCommand
{
    enum Value {
        importProjectVocab, // import the vocabulary of the project in front
    };

    constexpr LocalCommand(Value value)
        : value(value)
    {}

    // The command when the whole transcript is one, after lower-casing and keeping only
    // letters, marks and decimal digits; a command inside a longer sentence is not one.
    static std::optional<LocalCommand> match(const QString& transcript);

    bool operator==(const LocalCommand&) const = default;

    Value value;
};

inline size_t qHash(LocalCommand command, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(command.value), seed);
}
