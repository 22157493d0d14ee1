// services: pulse
// The capture against the private PulseAudio server, whose microphone plays a 440 Hz tone.
#include "app/dictation/AudioCapture.h"

#include "app/dictation/InputDevices.h"
#include "core/settings/Settings.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/QtAudioInput.h"

#include "PulseControl.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QMutex>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// The real input, passing on exactly `limitMs` of sound and then nothing more: a
// recording of a known length from the real server.
class LimitedInput : public AudioInput
{
public:
    explicit LimitedInput(int limitMs)
        : m_limitMs(limitMs)
    {}

    std::optional<AudioFormat> deviceFormat(const QString& device) override
    {
        return m_real.deviceFormat(device);
    }
    // The limit is worked out in whole frames before it becomes bytes, so the cut never splits a
    // frame: 250 ms at 48000 Hz is 12000 frames, or 96000 bytes for stereo float32. The qint64
    // cast comes first so that the product cannot overflow an int. Each start renews the
    // allowance.
    std::optional<QString> start(const QString& device, const AudioFormat& format,
                                 DataHandler onData) override
    {
        m_left = qint64(format.sampleRate) * m_limitMs / 1000 * format.bytesPerFrame();
        // onData runs while the mutex is held, so exhausted() cannot return true before the last
        // sound has been handed on. For the same reason onData must not call exhausted(): the
        // mutex is not recursive and would deadlock.
        return m_real.start(device, format, [this, onData](QByteArray data) {
            QMutexLocker lock(&m_mutex);
            if (m_left <= 0)
                return;
            // The buffer that crosses the limit is shortened, not dropped, which makes the total
            // exact whatever buffer sizes the server chooses.
            if (data.size() > m_left)
                data.truncate(m_left);
            m_left -= data.size();
            onData(std::move(data));
        });
    }
    void stop() override { m_real.stop(); }

    bool exhausted()
    {
        QMutexLocker lock(&m_mutex);
        return m_left <= 0;
    }

private:
    QtAudioInput m_real;
    int m_limitMs;
    QMutex m_mutex;
    qint64 m_left = 0;
};

// Collects chunks under a mutex, because they arrive on another thread than the test's. The
// handler keeps a pointer to this object, so it has to outlive the capture that uses it.
struct Frames
{
    QMutex mutex;
    QList<QByteArray> frames;

    AudioCapture::ChunkHandler handler()
    {
        return [this](const QByteArray& f) {
            QMutexLocker lock(&mutex);
            frames.append(f);
        };
    }
    qsizetype count()
    {
        QMutexLocker lock(&mutex);
        return frames.size();
    }
};

QList<qsizetype> sizes(const QList<QByteArray>& frames)
{
    QList<qsizetype> out;
    for (const QByteArray& f : frames)
        out.append(f.size());
    return out;
}

// Power of one frequency in 16 kHz 16-bit PCM (Goertzel).
double powerAt(const QByteArray& pcm, double freq)
{
    // Phase step per sample: 440 Hz gives about 0.173 radians, and so a coeff of about 1.970.
    const double w = 2 * std::numbers::pi * freq / 16000.0;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    // The bound skips an odd byte at the end; memcpy reads each sample without needing the buffer
    // to be aligned.
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) {
        qint16 sample;
        std::memcpy(&sample, pcm.constData() + i, 2);
        const double s0 = sample / 32768.0 + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Squared magnitude from the last two filter states. It is not divided by the length, so
    // values compare only within the same buffer.
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

class AudioCapturePulse : public testing::Test
{
protected:
    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("pulse");
        // The setting outlives a test, so it is cleared before and after each one; a microphone
        // chosen in one test would otherwise carry over into the next.
        Settings::inputDeviceUID.set(std::nullopt);
    }
    void TearDown() override { Settings::inputDeviceUID.set(std::nullopt); }

    PulseAudioDevices devices;
    Frames received;
};

} // namespace

// The capture puts out 16 kHz mono 16-bit sound: 250 ms is 4000 samples or 8000 bytes, which is
// 3200 + 3200 + 1600.
TEST_F(AudioCapturePulse, AQuarterSecondOfSoundIsTwoFullFramesAndAHalfOne)
{
    LimitedInput input(250);
    AudioCapture capture(devices, input);
    capture.setOnChunk(received.handler());
    ASSERT_EQ(capture.start(), std::nullopt);
    ASSERT_TRUE(testenv::waitFor([&] { return input.exhausted(); }, 10000));
    ASSERT_TRUE(testenv::waitFor([&] { return received.count() >= 2; }, 5000));
    EXPECT_EQ(received.count(), 2); // the short frame waits for the stop
    capture.stop();
    QMutexLocker lock(&received.mutex);
    EXPECT_EQ(sizes(received.frames), (QList<qsizetype>{3200, 3200, 1600}));
    // What was recorded is the microphone's tone, far above anything else.
    const QByteArray all = received.frames[0] + received.frames[1] + received.frames[2];
    const double tone = powerAt(all, 440);
    // Over 4000 samples each of these frequencies completes whole cycles (440 Hz makes 110, 400 Hz
    // makes 100), so a pure tone leaks little into its neighbours and a factor of 20 in power is a
    // fair demand.
    for (const double other : {220.0, 400.0, 480.0, 660.0, 1000.0, 3000.0, 7000.0})
        EXPECT_GT(tone, 20 * powerAt(all, other)) << other << " Hz";
}

TEST_F(AudioCapturePulse, LevelsComeAtMostThirtyTimesASecond)
{
    QtAudioInput input;
    AudioCapture capture(devices, input);
    std::vector<float> levels;
    QElapsedTimer clock;
    qint64 firstLevelMs = -1;
    capture.setOnLevel([&](float level) {
        if (levels.empty())
            firstLevelMs = clock.elapsed();
        levels.push_back(level);
    });
    capture.setOnChunk(received.handler());
    clock.start();
    ASSERT_EQ(capture.start(), std::nullopt);
    const qint64 startMs = clock.elapsed();
    ASSERT_TRUE(testenv::waitFor([&] { return !levels.empty(); }, 10000));
    // Levels up to here belong to the start-up and are subtracted, so the rate covers only the
    // steady second that follows.
    const std::size_t atFirst = levels.size();
    const qint64 from = clock.elapsed();
    testenv::pumpFor(1000);
    // Pumping may overrun its 1000 ms, so the rate is divided by the time that really passed.
    const double seconds = double(clock.elapsed() - from) / 1000.0;
    capture.stop();
    const double rate = double(levels.size() - atFirst) / seconds;
    EXPECT_LE(rate, 30.5);
    // The lower bound catches a meter that stalls after its first level, which the upper bound
    // alone would let through.
    EXPECT_GE(rate, 10.0);
    EXPECT_GT(levels.back(), 0.5f); // the tone is loud
    std::printf("start() took %lld ms; start() to first level: %lld ms; levels per second: %.1f\n",
                static_cast<long long>(startMs), static_cast<long long>(firstLevelMs), rate);
    RecordProperty("firstLevelMs", static_cast<int>(firstLevelMs));
}

TEST_F(AudioCapturePulse, UsesTheChosenMicrophoneAndFallsBackWhenItIsUnplugged)
{
    QtAudioInput input;
    AudioCapture capture(devices, input);
    capture.setOnChunk(received.handler());
    pulsetest::Module usb(
        pulsetest::extraMicrophone(QStringLiteral("ombrix_usb2"), QStringLiteral("USB Two")));
    ASSERT_TRUE(usb.loaded());
    // The capture already exists at this point: the setting has to be read at start(), not at
    // construction.
    Settings::inputDeviceUID.set(QStringLiteral("ombrix_usb2"));

    ASSERT_EQ(capture.start(), std::nullopt);
    ASSERT_TRUE(testenv::waitFor([&] { return received.count() > 0; }, 10000));
    // Only this stream, once the server has dropped any stream let go before it.
    EXPECT_TRUE(testenv::waitFor(
        [] { return pulsetest::recordingSources() == QStringList{"ombrix_usb2"}; }, 10000))
        << pulsetest::recordingSources().join(u',').toStdString();
    capture.stop();

    usb.unload();
    ASSERT_EQ(capture.start(), std::nullopt);
    // received still holds the first recording's frames, so only growth beyond this count shows
    // that the second start delivers sound. The setting still names the unloaded microphone.
    const qsizetype before = received.count();
    ASSERT_TRUE(testenv::waitFor([&] { return received.count() > before; }, 10000));
    // Only this stream, once the server has dropped any stream let go before it.
    EXPECT_TRUE(testenv::waitFor(
        [] { return pulsetest::recordingSources() == QStringList{"ombrix_mic"}; }, 10000))
        << pulsetest::recordingSources().join(u',').toStdString();
    capture.stop();
}

TEST_F(AudioCapturePulse, AMicrophoneUnpluggedWhileRecordingDoesNotEndTheRecording)
{
    QtAudioInput input;
    AudioCapture capture(devices, input);
    capture.setOnChunk(received.handler());
    pulsetest::Module usb(
        pulsetest::extraMicrophone(QStringLiteral("ombrix_usb3"), QStringLiteral("USB Three")));
    ASSERT_TRUE(usb.loaded());
    Settings::inputDeviceUID.set(QStringLiteral("ombrix_usb3"));
    ASSERT_EQ(capture.start(), std::nullopt);
    ASSERT_TRUE(testenv::waitFor([&] { return received.count() > 0; }, 10000));
    usb.unload();
    // The server moves the stream to its default microphone; the frames go on.
    const qsizetype atUnplug = received.count();
    // Sound from before the unplugging may still complete a frame, so more than two further frames
    // are asked for.
    EXPECT_TRUE(testenv::waitFor([&] { return received.count() > atUnplug + 2; }, 10000));
    capture.stop();
    QMutexLocker lock(&received.mutex);
    const QList<qsizetype> all = sizes(received.frames);
    // The move to another microphone must not flush a part-filled frame: only the last one, cut at
    // the stop, may be short.
    for (qsizetype i = 0; i + 1 < all.size(); ++i)
        EXPECT_EQ(all[i], 3200);
    EXPECT_EQ(all.back() % 2, 0);
}

TEST_F(AudioCapturePulse, NoServerMeansNoMicrophone)
{
    // The shared server is running during this test, so the lookup is pointed at a socket that
    // does not exist.
    PulseAudioDevices absent("unix:/nonexistent/ombrix-pulse");
    EXPECT_TRUE(InputDevices::all(absent).empty());
    EXPECT_EQ(InputDevices::systemDefault(absent), std::nullopt);
}
