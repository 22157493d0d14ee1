#include "app/helper/PlexoCli.h"

#include "app/handoff/ChildProcess.h"

PlexoCli::PlexoCli(std::chrono::milliseconds limit,
                   std::optional<QMap<QString, QString>> environment)
    : m_limit(limit)
    , m_environment(std::move(environment))
{}

std::optional<QByteArray> PlexoCli::run(const QStringList& arguments) const
{
    ChildSpec spec;
    spec.program = QStringLiteral("/usr/bin/env");
    spec.arguments = QStringList{QStringLiteral("plexo")} + arguments;
    spec.environment = m_environment;
    spec.limit = m_limit;
    // The limit is the helper's promise to its caller: a run that ignores the request to
    // terminate is killed soon after, not after the usual grace.
    spec.grace = std::chrono::milliseconds(300);
    const ChildRun run = runChild(spec);
    if (!run.started || run.timedOut || run.signalled || run.overflowed || run.exitStatus != 0)
        return std::nullopt;
    return run.output;
}
