#include "core/protocol/Failure.h"

#include "core/protocol/DictationSession.h"

namespace {

struct Raw
{
    Failure failure;
    const char* raw;
};

constexpr Raw raws[] = {
    {Failure::offline, "offline"},
    {Failure::unreachable, "unreachable"},
    {Failure::dropped, "dropped"},
    {Failure::failed, "failed"},
    {Failure::empty, "empty"},
    {Failure::outdated, "outdated"},
    {Failure::signIn, "signIn"},
    {Failure::signInExpired, "signInExpired"},
    {Failure::micOff, "micOff"},
    {Failure::micAskAgain, "micAskAgain"},
    {Failure::micUnavailable, "micUnavailable"},
    {Failure::secureInput, "secureInput"},
    {Failure::axOff, "axOff"},
    {Failure::loginFailed, "loginFailed"},
    {Failure::deleteFailed, "deleteFailed"},
};

} // namespace

const std::array<Failure, 15>& allFailures()
{
    static const std::array<Failure, 15> all = [] {
        std::array<Failure, 15> a{};
        static_assert(std::size(raws) == 15);
        for (size_t i = 0; i < a.size(); ++i) {
            a[i] = raws[i].failure;
        }
        return a;
    }();
    return all;
}

QString toRaw(Failure failure)
{
    for (const Raw& r : raws) {
        if (r.failure == failure) {
            return QLatin1String(r.raw);
        }
    }
    return QString();
}

template <> std::optional<Failure> fromRaw<Failure>(QStringView raw)
{
    for (const Raw& r : raws) {
        if (raw == QLatin1String(r.raw)) {
            return r.failure;
        }
    }
    return std::nullopt;
}

Failure failureFromServerCode(const QString& code)
{
    if (code == QLatin1String("empty")) {
        return Failure::empty;
    }
    if (code == QLatin1String("unauthorized")) {
        return Failure::signIn;
    }
    if (code == QLatin1String("bad_request")) {
        return Failure::outdated;
    }
    return Failure::failed;
}

Failure failureFromSession(const DictationError& error, bool online)
{
    if (!online) {
        return Failure::offline;
    }
    switch (error.kind) {
    case DictationError::Kind::connectFailed:
        return Failure::unreachable;
    case DictationError::Kind::connectionLost:
        return Failure::dropped;
    case DictationError::Kind::closedWithoutResult:
        return Failure::failed;
    }
    return Failure::failed;
}

bool isQuiet(Failure failure)
{
    return failure == Failure::empty;
}
