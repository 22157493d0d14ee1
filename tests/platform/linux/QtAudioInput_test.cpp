// services: pulse
#include "platform/linux/QtAudioInput.h"

#include "PulseControl.h"
#include "TestEnv.h"

#include <QMutex>
#include <QThread>

namespace {

// Records through QtAudioInput from a live sound server and checks what arrives, from which source
// and on which thread. Each test picks a format, starts with a Sink's handler, waits for bytes and
// then stops. The handler runs on the capture thread while the test thread polls total(), so both
// take the mutex. The handler keeps a plain pointer to its Sink, which therefore has to stay alive
// until stop() has returned.
struct Sink
{
    QMutex mutex;
    qint64 bytes = 0;
    int buffers = 0;
    // Holds each thread name once, so a list with a single entry proves that all buffers came from
    // threads of that name.
    QStringList threads;

    AudioInput::DataHandler handler()
    {
        return [this](QByteArray data) {
            QMutexLocker lock(&mutex);
            bytes += data.size();
            ++buffers;
            if (!threads.contains(QThread::currentThread()->objectName()))
                threads.append(QThread::currentThread()->objectName());
        };
    }
    qint64 total()
    {
        QMutexLocker lock(&mutex);
        return bytes;
    }
};

} // namespace

TEST(QtAudioInput, RecordsFromTheNamedDeviceOnItsCaptureThread)
{
    OMBRIX_REQUIRE_SERVICE("pulse");
    QtAudioInput input;
    const auto format = input.deviceFormat(QStringLiteral("ombrix_mic"));
    ASSERT_TRUE(format);
    EXPECT_GT(format->sampleRate, 0);
    EXPECT_GT(format->channels, 0);

    Sink sink;
    // start() returns an error or nothing, so nullopt is the success case.
    ASSERT_EQ(input.start(QStringLiteral("ombrix_mic"), *format, sink.handler()), std::nullopt);
    ASSERT_TRUE(testenv::waitFor([&] { return sink.total() > 0; }, 10000));
    EXPECT_TRUE(pulsetest::recordingSources().contains(QStringLiteral("ombrix_mic")));
    input.stop();
    const qint64 atStop = sink.total();
    EXPECT_EQ(atStop % format->bytesPerFrame(), 0);
    // Gives a late buffer 100 ms to show up before the total is compared again.
    testenv::pumpFor(100);
    EXPECT_EQ(sink.total(), atStop); // nothing after stop() returned
    // Read without the mutex, which is sound only because the handler no longer runs once stop()
    // has returned.
    EXPECT_EQ(sink.threads, QStringList{"dev.ombrix.audio.capture"});
    // The server drops the recording stream once it has seen the client let go, which may
    // be a moment after stop() returned.
    EXPECT_TRUE(testenv::waitFor(
        [] { return !pulsetest::recordingSources().contains(QStringLiteral("ombrix_mic")); },
        10000));
}

TEST(QtAudioInput, DeliversEverySampleFormat)
{
    OMBRIX_REQUIRE_SERVICE("pulse");
    QtAudioInput input;
    for (const SampleFormat f :
         {SampleFormat::float32, SampleFormat::int16, SampleFormat::int32, SampleFormat::uint8}) {
        SCOPED_TRACE(int(f));
        // At 48000 frames a second, 50 ms is 2400 frames. Two int16 channels take 4 bytes a frame,
        // so that case waits for 9600 bytes; float32 takes 8 and waits for 19200.
        AudioFormat format{48000, 2, f};
        Sink sink;
        ASSERT_EQ(input.start(QStringLiteral("ombrix_mic"), format, sink.handler()), std::nullopt);
        // At least 50 ms of sound, in whole frames.
        ASSERT_TRUE(
            testenv::waitFor([&] { return sink.total() >= format.bytesPerFrame() * 2400; }, 10000));
        input.stop();
        EXPECT_EQ(sink.total() % format.bytesPerFrame(), 0);
    }
}

TEST(QtAudioInput, UsesAnotherMicrophoneByItsNameAndTheDefaultForAnUnknownName)
{
    OMBRIX_REQUIRE_SERVICE("pulse");
    pulsetest::Module second(
        pulsetest::extraMicrophone(QStringLiteral("ombrix_second"), QStringLiteral("Second")));
    ASSERT_TRUE(second.loaded());
    QtAudioInput input;
    const struct
    {
        const char* asked;
        const char* used;
    } cases[] = {{"ombrix_second", "ombrix_second"}, {"no_such_mic", "ombrix_mic"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const QString asked = QString::fromLatin1(c.asked);
        // An unknown name must yield a format too, since the fallback to the default microphone
        // applies before recording starts.
        const auto format = input.deviceFormat(asked);
        ASSERT_TRUE(format);
        Sink sink;
        ASSERT_EQ(input.start(asked, *format, sink.handler()), std::nullopt);
        ASSERT_TRUE(testenv::waitFor([&] { return sink.total() > 0; }, 10000));
        // Compares the whole list, so a second stream or one on the wrong source fails as well.
        EXPECT_EQ(pulsetest::recordingSources(), QStringList{QString::fromLatin1(c.used)});
        input.stop();
        // The next case counts the streams: this one must be gone from the server first.
        ASSERT_TRUE(
            testenv::waitFor([] { return pulsetest::recordingSources().isEmpty(); }, 10000));
    }
}

TEST(QtAudioInput, StartsAgainAfterEachStop)
{
    // Each stop deletes the device the source handed out; the input must not touch it.
    OMBRIX_REQUIRE_SERVICE("pulse");
    QtAudioInput input;
    const auto format = input.deviceFormat({});
    ASSERT_TRUE(format);
    for (int i = 0; i < 3; ++i) {
        // A fresh Sink each round starts at zero bytes, so the wait below can only be met by data
        // from this recording.
        Sink sink;
        ASSERT_EQ(input.start({}, *format, sink.handler()), std::nullopt);
        ASSERT_TRUE(testenv::waitFor([&] { return sink.total() > 0; }, 10000));
        input.stop();
        // Stopping an input that is already stopped must do no harm, and the next round must still
        // be able to start.
        input.stop();
    }
}
