#pragma once
// Capture over Qt Multimedia. Its device identifiers are PulseAudio source names, the
// same names AudioDevices gives. The QAudioSource lives on a capture thread of its own,
// "dev.ombrix.audio.capture", which only reads each buffer into a fresh copy and hands it
// on. Start and stop are called from one thread (the main thread).
#include "platform/AudioInput.h"

#include <QAudioDevice>
#include <QPointer>
#include <QThread>

#include <memory>

class QAudioSource;
class QIODevice;

class QtAudioInput : public AudioInput
{
public:
    QtAudioInput();
    ~QtAudioInput() override;

    std::optional<AudioFormat> deviceFormat(const QString& device) override;
    std::optional<QString> start(const QString& device, const AudioFormat& format,
                                 DataHandler onData) override;
    void stop() override;

private:
    // The device of that name, or the default input when there is none by that name
    // (after a short wait, in case Qt has not yet seen a device the server just added).
    static QAudioDevice findDevice(const QString& device);
    void openOnCaptureThread(const QAudioDevice& device, const AudioFormat& format,
                             std::optional<QString>& error);
    void readAvailable();
    void closeOnCaptureThread();

    QString m_lookedUpName; // what deviceFormat() last looked up, and what it found
    QAudioDevice m_lookedUp;
    QThread m_thread;
    std::unique_ptr<QObject> m_host; // lives on m_thread; the source's parent context
    // Touched only on the capture thread:
    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_io; // owned by m_source, which deletes it when it stops
    DataHandler m_onData;
    bool m_running = false; // touched only by start() and stop()
};
