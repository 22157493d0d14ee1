#pragma once
// Drives the launcher's private PulseAudio server from tests through pactl: load and
// unload modules (a microphone plugged in and out), read and set what the server holds.
#include <QString>
#include <QStringList>

#include <optional>

namespace pulsetest {

// pactl's standard output, or nothing when it failed.
std::optional<QString> pactl(const QStringList& args);

// A module loaded for the life of the object; the destructor unloads it unless it was
// unloaded already (a device unplugged by the test).
class Module
{
public:
    explicit Module(const QStringList& loadArgs);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool loaded() const { return m_index >= 0; }
    void unload();

private:
    int m_index = -1;
};

// A second microphone on the signal sink's monitor, named `name`.
QStringList extraMicrophone(const QString& name, const QString& description,
                            const QString& bus = QStringLiteral("usb"));

// The source names the server's record streams are connected to, one per stream.
QStringList recordingSources();

} // namespace pulsetest
