#pragma once
// The multiplexer's command line as the helper runs it: "/usr/bin/env plexo ARGS", so plexo
// is found on the search path, each run bounded by its limit (terminated then, and killed
// shortly after if it lingers). Blocks the calling thread.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class PlexoCli
{
public:
    explicit PlexoCli(std::chrono::milliseconds limit = std::chrono::seconds(10),
                      std::optional<QMap<QString, QString>> environment = std::nullopt);

    // Standard output of a run that exited with status 0; none for one that could not start,
    // failed or outstayed its limit.
    std::optional<QByteArray> run(const QStringList& arguments) const;

private:
    std::chrono::milliseconds m_limit;
    std::optional<QMap<QString, QString>> m_environment;
};
