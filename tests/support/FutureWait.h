#pragma once
// Waiting for a QFuture in a test while the event loop runs (peers on the test's thread
// keep answering), with a time-out instead of a blocking wait.
#include "TestEnv.h"

#include <QFuture>

#include <optional>

namespace testenv {

template <typename T> bool finishes(const QFuture<T>& future, int timeoutMs = 5000)
{
    return waitFor([&] { return future.isFinished(); }, timeoutMs);
}

// The future's result, or none when it did not finish in time or was cancelled.
template <typename T> std::optional<T> resultOf(const QFuture<T>& future, int timeoutMs = 5000)
{
    if (!finishes(future, timeoutMs) || future.isCanceled() || future.resultCount() == 0)
        return std::nullopt;
    return future.result();
}

} // namespace testenv
