#pragma once
// An in-memory OutputVolume for tests: outputs with volumes, a default output, outputs
// whose volume cannot be set, and a record of every volume set with the time it came.
#include "platform/OutputVolume.h"

#include <QElapsedTimer>
#include <QMap>

#include <vector>

class RecordingOutputVolume : public OutputVolume
{
public:
    struct Set
    {
        QString output;
        float volume;
        qint64 atMs; // since the double was made
    };

    RecordingOutputVolume() { m_clock.start(); }

    QMap<QString, float> volumes; // the outputs that exist
    QStringList fixed;            // outputs whose volume cannot be set
    std::optional<QString> defaultName;
    std::vector<Set> sets;

    std::optional<QString> defaultOutput() override { return defaultName; }
    std::optional<float> volume(const QString& output) override
    {
        if (!volumes.contains(output))
            return std::nullopt;
        return volumes.value(output);
    }
    bool isSettable(const QString& output) override
    {
        return volumes.contains(output) && !fixed.contains(output);
    }
    bool setVolume(const QString& output, float volume) override
    {
        if (!isSettable(output))
            return false;
        volumes[output] = volume;
        sets.push_back({output, volume, m_clock.elapsed()});
        return true;
    }

    std::vector<float> setVolumes() const
    {
        std::vector<float> out;
        for (const Set& s : sets)
            out.push_back(s.volume);
        return out;
    }

private:
    QElapsedTimer m_clock;
};
