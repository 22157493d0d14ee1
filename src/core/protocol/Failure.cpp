/*
 * Turns the ways a recording can fail into the failure a user is shown: gateway codes by exact
 * text, session errors by kind. Both mappings end in failed, so an unrecognised input still gives
 * a result.
 */
#include "core/protocol/Failure.h"

#include "core/protocol/DictationSession.h"

const std::array<Failure, 15>& allFailures()
{
    static constexpr std::array<Failure, 15> all = rawValues<Failure>();
    return all;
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
    // Tested first: without network, the kind of error no longer matters.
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
