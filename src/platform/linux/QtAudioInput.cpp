#include "platform/linux/QtAudioInput.h"

#include "core/common/Log.h"

#include <QAudioSource>
#include <QDeadlineTimer>
#include <QMediaDevices>

namespace {

// Each read hands on about this much audio; small, so that the first buffer comes soon
// after start and levels follow the voice closely.
constexpr int bufferMilliseconds = 20;
// How long a device the server knows may take to show in Qt's list.
constexpr int deviceWaitMs = 1000;

QAudioFormat::SampleFormat toQt(SampleFormat format)
{
    switch (format) {
    case SampleFormat::uint8:
        return QAudioFormat::UInt8;
    case SampleFormat::int16:
        return QAudioFormat::Int16;
    case SampleFormat::int32:
        return QAudioFormat::Int32;
    case SampleFormat::float32:
        return QAudioFormat::Float;
    }
    return QAudioFormat::Unknown;
}

std::optional<SampleFormat> fromQt(QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8:
        return SampleFormat::uint8;
    case QAudioFormat::Int16:
        return SampleFormat::int16;
    case QAudioFormat::Int32:
        return SampleFormat::int32;
    case QAudioFormat::Float:
        return SampleFormat::float32;
    default:
        return std::nullopt;
    }
}

QString describe(QAudio::Error error)
{
    switch (error) {
    case QAudio::NoError:
        return QStringLiteral("no error");
    case QAudio::OpenError:
        return QStringLiteral("the audio input could not be opened");
    case QAudio::IOError:
        return QStringLiteral("the audio input could not be read");
    case QAudio::UnderrunError:
        return QStringLiteral("the audio input ran dry");
    case QAudio::FatalError:
        return QStringLiteral("the audio input is unusable");
    }
    return QStringLiteral("unknown audio error");
}

} // namespace

QtAudioInput::QtAudioInput()
    : m_host(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("dev.ombrix.audio.capture"));
    m_host->moveToThread(&m_thread);
    m_thread.start();
}

QtAudioInput::~QtAudioInput()
{
    stop();
    m_thread.quit();
    m_thread.wait();
    m_host.reset();
}

QAudioDevice QtAudioInput::findDevice(const QString& device)
{
    if (!device.isEmpty()) {
        const QByteArray id = device.toUtf8();
        // Qt learns of a device a moment after the server announces it, so one that was
        // just plugged in may be missing at first; give the list a short while to catch up.
        QDeadlineTimer deadline(deviceWaitMs);
        for (;;) {
            for (const QAudioDevice& d : QMediaDevices::audioInputs())
                if (d.id() == id)
                    return d;
            if (deadline.hasExpired())
                break;
            QThread::msleep(10);
        }
        qCInfo(logApp, "입력 장치 %s 없음, 기본 입력 사용", qUtf8Printable(device));
    }
    return QMediaDevices::defaultAudioInput();
}

std::optional<AudioFormat> QtAudioInput::deviceFormat(const QString& device)
{
    const QAudioDevice d = findDevice(device);
    m_lookedUpName = device;
    m_lookedUp = d;
    if (d.isNull())
        return std::nullopt;
    const QAudioFormat preferred = d.preferredFormat();
    AudioFormat format;
    format.sampleRate = preferred.sampleRate();
    format.channels = preferred.channelCount();
    // A device that names no sample format of its own is asked for float.
    format.sampleFormat = fromQt(preferred.sampleFormat()).value_or(SampleFormat::float32);
    return format;
}

std::optional<QString> QtAudioInput::start(const QString& device, const AudioFormat& format,
                                           DataHandler onData)
{
    if (m_running)
        return std::nullopt;
    // The device deviceFormat() just found, so that a slow list is not waited for twice.
    const QAudioDevice d =
        device == m_lookedUpName && !m_lookedUp.isNull() ? m_lookedUp : findDevice(device);
    if (d.isNull())
        return QStringLiteral("no audio input device");
    std::optional<QString> error;
    QMetaObject::invokeMethod(
        m_host.get(),
        [&] {
            m_onData = std::move(onData);
            openOnCaptureThread(d, format, error);
        },
        Qt::BlockingQueuedConnection);
    m_running = !error;
    return error;
}

void QtAudioInput::openOnCaptureThread(const QAudioDevice& device, const AudioFormat& format,
                                       std::optional<QString>& error)
{
    QAudioFormat wanted;
    wanted.setSampleRate(format.sampleRate);
    wanted.setChannelCount(format.channels);
    wanted.setSampleFormat(toQt(format.sampleFormat));
    if (!wanted.isValid()) {
        error = QStringLiteral("unusable audio format");
        m_onData = nullptr;
        return;
    }
    m_source = std::make_unique<QAudioSource>(device, wanted);
    m_source->setBufferSize(wanted.bytesForDuration(bufferMilliseconds * 1000));
    QIODevice* io = m_source->start();
    // A format the device listed but the stream cannot give counts as a failure: the
    // converter was built for exactly this format.
    if (!io || m_source->error() != QAudio::NoError || m_source->format() != wanted) {
        error = m_source->error() != QAudio::NoError
                    ? describe(m_source->error())
                    : QStringLiteral("the audio input does not deliver the requested format");
        m_source->stop();
        m_source.reset();
        m_onData = nullptr;
        return;
    }
    m_io = io;
    QObject::connect(io, &QIODevice::readyRead, m_host.get(), [this] { readAvailable(); });
    QObject::connect(
        m_source.get(), &QAudioSource::stateChanged, m_host.get(), [this](QAudio::State state) {
            if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError)
                qCWarning(logApp, "오디오 입력 중단: %s",
                          qUtf8Printable(describe(m_source->error())));
        });
}

void QtAudioInput::readAvailable()
{
    if (!m_io)
        return;
    QByteArray data = m_io->readAll(); // the copy that leaves this thread
    if (!data.isEmpty() && m_onData)
        m_onData(std::move(data));
}

void QtAudioInput::closeOnCaptureThread()
{
    if (m_io) {
        readAvailable();
        QObject::disconnect(m_io, nullptr, m_host.get(), nullptr);
    }
    if (m_source) {
        QObject::disconnect(m_source.get(), nullptr, m_host.get(), nullptr);
        m_source->stop(); // deletes the device it handed out; m_io turns null
        m_source.reset();
    }
    m_io = nullptr;
    m_onData = nullptr;
}

void QtAudioInput::stop()
{
    if (!m_running)
        return;
    m_running = false;
    QMetaObject::invokeMethod(
        m_host.get(), [this] { closeOnCaptureThread(); }, Qt::BlockingQueuedConnection);
}
