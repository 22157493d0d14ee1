#pragma once
// Volume of the sound server's outputs, named by their server name. Volumes are scalars
// where 1 is the output's normal full volume (100 %); a server may allow more.
#include <QString>

#include <optional>

class OutputVolume
{
public:
    virtual ~OutputVolume() = default;

    // Name of the default output; nothing when there is none or it cannot be read.
    virtual std::optional<QString> defaultOutput() = 0;

    // The output's volume (its loudest channel); nothing when it is gone or unreadable.
    virtual std::optional<float> volume(const QString& output) = 0;

    // Whether the output's volume can be changed at all.
    virtual bool isSettable(const QString& output) = 0;

    // Sets the output's volume, keeping the balance between its channels. False when the
    // output is gone or the server refused.
    virtual bool setVolume(const QString& output, float volume) = 0;
};
