/*
 * Opens an input stream and moves its buffers across threads. start() picks a device and tries
 * sample formats until a stream opens; each buffer is then posted to the queue thread, where the
 * pipeline turns it into frames and levels. Frames call their handler right there, while levels
 * are posted on to the thread of m_owner. onQueue() lets the controlling thread set up, drop or
 * end the pipeline in step with the buffers already posted.
 */
#include "app/dictation/AudioCapture.h"

#include "app/dictation/CapturePipeline.h"
#include "app/dictation/InputDevices.h"
#include "core/settings/Settings.h"

#include <QPointer>

QString AudioCapture::description(CaptureError error)
{
    switch (error) {
    case CaptureError::noInput:
        return QStringLiteral("no microphone input");
    case CaptureError::converter:
        return QStringLiteral("audio converter unavailable");
    }
    return {};
}

QString AudioCapture::description(const StartError& error)
{
    if (const auto* e = std::get_if<CaptureError>(&error))
        return description(*e);
    // The variant has two alternatives, so once it is not a CaptureError this get cannot throw.
    return std::get<EngineError>(error).message;
}

AudioCapture::AudioCapture(AudioDevices& devices, AudioInput& input)
    : m_devices(devices)
    , m_input(input)
    , m_queue(std::make_unique<QObject>())
    , m_pipeline(std::make_unique<CapturePipeline>())
{
    m_pipeline->onChunk = [this](const QByteArray& chunk) {
        ChunkHandler handler;
        {
            // The handler is copied under the lock and called after its release, so a handler may
            // itself call setOnChunk() or setOnLevel() without locking the mutex twice.
            QMutexLocker lock(&m_handlerMutex);
            handler = m_onChunk;
        }
        if (handler)
            handler(chunk);
    };
    m_pipeline->wantsLevels = [this] {
        QMutexLocker lock(&m_handlerMutex);
        return bool(m_onLevel);
    };
    m_pipeline->onLevel = [this](float level) {
        LevelHandler handler;
        {
            QMutexLocker lock(&m_handlerMutex);
            handler = m_onLevel;
        }
        if (handler)
            QMetaObject::invokeMethod(
                &m_owner, [handler, level] { handler(level); }, Qt::QueuedConnection);
    };
    m_queueThread.setObjectName(QStringLiteral("dev.ombrix.audio"));
    m_queue->moveToThread(&m_queueThread);
    m_queueThread.start();
}

AudioCapture::~AudioCapture()
{
    // The order matters: stop() needs the queue's event loop to run the pipeline's end, and
    // m_queue may be deleted from this thread only once its own thread has finished.
    stop();
    m_queueThread.quit();
    m_queueThread.wait();
    m_queue.reset();
}

void AudioCapture::setOnChunk(ChunkHandler handler)
{
    QMutexLocker lock(&m_handlerMutex);
    m_onChunk = std::move(handler);
}

void AudioCapture::setOnLevel(LevelHandler handler)
{
    QMutexLocker lock(&m_handlerMutex);
    m_onLevel = std::move(handler);
}

void AudioCapture::onQueue(std::function<void()> work)
{
    // Must not be called from the audio queue itself: the caller would wait for the very loop it
    // is blocking, a deadlock.
    QMetaObject::invokeMethod(m_queue.get(), std::move(work), Qt::BlockingQueuedConnection);
}

QString AudioCapture::selectDevice()
{
    const std::optional<QString> chosen = Settings::inputDeviceUID.get();
    if (chosen) {
        for (const InputDevice& d : InputDevices::all(m_devices))
            if (d.uid == *chosen)
                return d.uid;
    }
    if (const auto fallback = InputDevices::systemDefault(m_devices))
        return fallback->uid;
    return {};
}

std::optional<AudioCapture::StartError> AudioCapture::start()
{
    if (m_running)
        return std::nullopt;
    const QString device = selectDevice();
    const std::optional<AudioFormat> reported = m_input.deviceFormat(device);
    if (!reported || reported->sampleRate <= 0 || reported->channels <= 0)
        return CaptureError::noInput;

    // The format the device reports comes first; should the stream refuse it (a format
    // listed but not delivered), the others are tried in turn.
    std::vector<SampleFormat> candidates{reported->sampleFormat};
    // With int16 reported, the order tried is int16, float32, int32, uint8.
    for (SampleFormat f :
         {SampleFormat::float32, SampleFormat::int16, SampleFormat::int32, SampleFormat::uint8})
        if (f != reported->sampleFormat)
            candidates.push_back(f);

    std::optional<QString> firstFailure;
    bool converted = false;
    CapturePipeline* pipeline = m_pipeline.get();
    QPointer<QObject> queue = m_queue.get();
    for (SampleFormat sampleFormat : candidates) {
        AudioFormat format = *reported;
        format.sampleFormat = sampleFormat;
        std::unique_ptr<AudioConverter> converter = AudioConverter::create(format);
        if (!converter)
            continue;
        converted = true;
        // Set up before the stream opens, so the first buffer already finds a converter. Because
        // onQueue() waits, the lambda can take the local by reference.
        onQueue([&] { pipeline->begin(std::move(converter)); });
        // Runs on the input's capture thread: nothing but the hand-off of the copy.
        auto handOff = [queue, pipeline](QByteArray data) {
            if (queue)
                QMetaObject::invokeMethod(
                    queue, [pipeline, data = std::move(data)] { pipeline->process(data); },
                    Qt::QueuedConnection);
        };
        const std::optional<QString> failure = m_input.start(device, format, handOff);
        if (!failure) {
            m_running = true;
            return std::nullopt;
        }
        onQueue([pipeline] { pipeline->abandon(); });
        if (!firstFailure)
            firstFailure = failure;
    }
    if (!converted)
        return CaptureError::converter;
    // Each format that got a converter either returned above or left a failure, so firstFailure
    // holds a value here.
    return EngineError{*firstFailure};
}

void AudioCapture::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_input.stop(); // no new buffers after this
    // Queued after every buffer already handed over, so the short frame comes last.
    CapturePipeline* pipeline = m_pipeline.get();
    onQueue([pipeline] { pipeline->end(); });
}
