/*
 * Drives AudioCapture through fake devices and a scripted input, then CapturePipeline alone with a
 * hand-moved clock, so framing, start errors, device choice and level timing are checked without a
 * sound server. A capture looks up its device and format at start(), buffers of a synthetic sine
 * are pushed into the input, and the chunk handler notes sizes and thread names under a mutex.
 * Output is 16 kHz mono 16-bit in frames of 3200 bytes, or 100 ms. What is left over comes out at
 * stop(), so the full list of sizes can be compared only after it.
 */
#include "app/dictation/AudioCapture.h"

#include "app/dictation/CapturePipeline.h"
#include "core/settings/Settings.h"

#include "FakeAudioDevices.h"
#include "ScriptedAudioInput.h"
#include "TestEnv.h"

#include <QMutex>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

const AudioFormat stereo48k{48000, 2, SampleFormat::float32};

// `frames` frames of a 440 Hz sine at `amplitude` in `format` (float32 or int16).
QByteArray tone(const AudioFormat& format, int frames, float amplitude = 0.5f, int offset = 0)
{
    // offset is the number of frames already played: passing it on keeps the phase continuous, so
    // a recording made of many buffers has no clicks where they join.
    QByteArray out;
    for (int i = 0; i < frames; ++i) {
        const float x =
            amplitude *
            float(std::sin(2 * std::numbers::pi * 440 * (offset + i) / format.sampleRate));
        // Every channel gets the same sample, so averaging them down to mono leaves the amplitude
        // as it was.
        for (int c = 0; c < format.channels; ++c) {
            if (format.sampleFormat == SampleFormat::int16) {
                const auto s = qint16(std::lround(x * 32767));
                out.append(reinterpret_cast<const char*>(&s), 2);
            } else {
                out.append(reinterpret_cast<const char*>(&x), 4);
            }
        }
    }
    return out;
}

// Filled on the audio thread and read on the test's, so each access to sizes and threads takes the
// mutex.
struct Received
{
    QMutex mutex;
    std::vector<qsizetype> sizes;
    QStringList threads;

    std::size_t count()
    {
        QMutexLocker lock(&mutex);
        return sizes.size();
    }
};

class AudioCaptureTest : public testing::Test
{
protected:
    AudioCaptureTest()
    {
        devices.devices = {{3, "alsa_input.usb-mic", "USB Microphone", AudioTransport::usb},
                           {7, "alsa_input.pci-builtin", "Built-in", AudioTransport::pci}};
        devices.defaultName = QStringLiteral("alsa_input.pci-builtin");
        // The empty name stands for the input's own choice of device, which a capture falls back
        // to when neither the setting nor the default names a usable one.
        input.formats = {{"alsa_input.usb-mic", stereo48k},
                         {"alsa_input.pci-builtin", stereo48k},
                         {"", stereo48k}};
        Settings::inputDeviceUID.set(std::nullopt);
        capture.setOnChunk([this](const QByteArray& chunk) {
            QMutexLocker lock(&received.mutex);
            received.sizes.push_back(chunk.size());
            received.threads.append(QThread::currentThread()->objectName());
        });
    }

    // Feeds `frames` frames of the tone in capture-sized buffers of 1024 frames.
    void feed(const AudioFormat& format, int frames)
    {
        // The last buffer may be short: 12000 frames make eleven buffers of 1024 and one of 736.
        for (int done = 0; done < frames; done += 1024)
            input.feed(tone(format, std::min(1024, frames - done), 0.5f, done));
    }

    // devices and input are declared before capture because its initialiser takes them, and they
    // have to outlive it.
    FakeAudioDevices devices;
    ScriptedAudioInput input;
    AudioCapture capture{devices, input};
    Received received;
};

} // namespace

TEST_F(AudioCaptureTest, CutsARecordingIntoFramesWithTheShortOneLast)
{
    const struct
    {
        const char* what;
        AudioFormat format;
        int frames;
        std::vector<qsizetype> duringCapture;
        std::vector<qsizetype> atStop;
    } cases[] = {
        {"250 ms at 48 kHz", stereo48k, 12000, {3200, 3200}, {1600}},
        {"250 ms at 44.1 kHz, 16-bit",
         {44100, 2, SampleFormat::int16},
         11025,
         {3200, 3200},
         {1600}},
        {"300 ms: whole frames only",
         {48000, 1, SampleFormat::float32},
         14400,
         {3200, 3200},
         {3200}},
        {"stopped before any audio", stereo48k, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        input.formats[devices.defaultName.value()] = c.format;
        {
            // The inner scope releases the mutex before any audio is fed; held longer, it would
            // block the chunk handler and count().
            QMutexLocker lock(&received.mutex);
            received.sizes.clear();
            received.threads.clear();
        }
        ASSERT_EQ(capture.start(), std::nullopt);
        feed(c.format, c.frames);
        // This is only a lower bound on what comes before the stop. The final comparison joins
        // both lists, so the 300 ms case passes whether its third full frame comes early or at the
        // stop.
        ASSERT_TRUE(testenv::waitFor([&] { return received.count() >= c.duringCapture.size(); }));
        capture.stop(); // returns only once the last frame is in
        QMutexLocker lock(&received.mutex);
        std::vector<qsizetype> all = c.duringCapture;
        all.insert(all.end(), c.atStop.begin(), c.atStop.end());
        EXPECT_EQ(received.sizes, all);
        for (const QString& t : received.threads)
            EXPECT_EQ(t, QStringLiteral("dev.ombrix.audio"));
    }
}

TEST_F(AudioCaptureTest, StartAndStopTwiceDoNothingMore)
{
    ASSERT_EQ(capture.start(), std::nullopt);
    // A second start while running succeeds without opening the input again, as the single entry
    // in starts shows.
    EXPECT_EQ(capture.start(), std::nullopt);
    EXPECT_EQ(input.starts.size(), 1u);
    EXPECT_TRUE(capture.isRunning());
    capture.stop();
    capture.stop();
    EXPECT_EQ(input.stops, 1);
    EXPECT_FALSE(capture.isRunning());
    // A buffer that comes after the stop is dropped.
    input.feed(tone(stereo48k, 48000));
    // The late buffer is a whole second, enough for ten frames, so zero means that it was dropped
    // and not merely left waiting. It also shows that stopping without audio sends no empty chunk.
    EXPECT_EQ(received.count(), 0u);
}

TEST_F(AudioCaptureTest, ReportsWhyItCouldNotStart)
{
    using E = AudioCapture::CaptureError;
    const struct
    {
        const char* what;
        std::optional<AudioFormat> format;
        std::optional<QString> failure;
        AudioCapture::StartError error;
        QString description;
    } cases[] = {
        {"no device", std::nullopt, std::nullopt, E::noInput, "no microphone input"},
        {"no sample rate", AudioFormat{0, 2, SampleFormat::int16}, std::nullopt, E::noInput,
         "no microphone input"},
        {"no channels", AudioFormat{48000, 0, SampleFormat::int16}, std::nullopt, E::noInput,
         "no microphone input"},
        {"unconvertible rate", AudioFormat{200, 1, SampleFormat::int16}, std::nullopt, E::converter,
         "audio converter unavailable"},
        {"the audio stack fails", stereo48k, QStringLiteral("device busy"),
         AudioCapture::EngineError{"device busy"}, "device busy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With the list empty, the "no device" case finds no format at all; the others set just
        // the one under test.
        input.formats.clear();
        if (c.format)
            input.formats[devices.defaultName.value()] = *c.format;
        input.failure = c.failure;
        const auto error = capture.start();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(*error, c.error);
        EXPECT_EQ(AudioCapture::description(*error), c.description);
        EXPECT_FALSE(capture.isRunning());
        // A failed start must not leave the input open, or the next case would begin with a
        // running stream.
        EXPECT_FALSE(input.running());
    }
    // A failed start can simply be tried again.
    input.failure.reset();
    input.formats[devices.defaultName.value()] = stereo48k;
    EXPECT_EQ(capture.start(), std::nullopt);
    EXPECT_TRUE(capture.isRunning());
}

TEST_F(AudioCaptureTest, FallsBackWhenTheReportedFormatCannotBeDelivered)
{
    input.formats[devices.defaultName.value()] = {48000, 2, SampleFormat::int32};
    input.refused = {SampleFormat::int32};
    ASSERT_EQ(capture.start(), std::nullopt);
    // One refused attempt with int32, then one that keeps the rate and channels but asks for
    // float32.
    ASSERT_EQ(input.starts.size(), 2u);
    EXPECT_EQ(input.starts[1].format, stereo48k);
    feed(stereo48k, 12000);
    capture.stop();
    QMutexLocker lock(&received.mutex);
    EXPECT_EQ(received.sizes, (std::vector<qsizetype>{3200, 3200, 1600}));

    // Nothing deliverable at all: the first refusal is the error.
    input.refused = {SampleFormat::int32, SampleFormat::float32, SampleFormat::int16,
                     SampleFormat::uint8};
    // The mutex taken above is still held here, which works because the refused start delivers no
    // chunk. The capture was stopped before, so this call really tries to open the input.
    EXPECT_EQ(capture.start(), AudioCapture::StartError(AudioCapture::EngineError{
                                   "the audio input does not deliver the requested format"}));
}

TEST_F(AudioCaptureTest, UsesTheChosenMicrophoneOrElseTheDefault)
{
    const struct
    {
        const char* what;
        std::optional<QString> chosen;
        std::optional<QString> defaultName;
        QString used;
    } cases[] = {
        {"chosen and present", QStringLiteral("alsa_input.usb-mic"), "alsa_input.pci-builtin",
         "alsa_input.usb-mic"},
        {"none chosen", std::nullopt, "alsa_input.pci-builtin", "alsa_input.pci-builtin"},
        {"chosen but unplugged", QStringLiteral("alsa_input.usb-gone"), "alsa_input.pci-builtin",
         "alsa_input.pci-builtin"},
        // The server's default is a monitor, which is no input: the input keeps its own.
        {"default not an input", QStringLiteral("alsa_input.usb-gone"), "alsa_output.pci.monitor",
         ""},
        {"no default", std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings::inputDeviceUID.set(c.chosen);
        devices.defaultName = c.defaultName;
        ASSERT_EQ(capture.start(), std::nullopt);
        // starts grows over all the cases, so only its last entry belongs to this one.
        EXPECT_EQ(input.starts.back().device, c.used);
        // Needed between cases: start() on a running capture returns success without looking at
        // the new setting.
        capture.stop();
    }
}

TEST_F(AudioCaptureTest, DeliversLevelsOnTheOwnersThread)
{
    QStringList threads;
    std::vector<float> levels;
    capture.setOnLevel([&](float level) {
        levels.push_back(level);
        // The handler uses no lock because levels come on the thread that owns the capture;
        // waitFor() below lets them arrive.
        threads.append(QThread::currentThread() == qApp->thread() ? "main" : "other");
    });
    ASSERT_EQ(capture.start(), std::nullopt);
    feed(stereo48k, 4800);
    ASSERT_TRUE(testenv::waitFor([&] { return !levels.empty(); }));
    capture.stop();
    EXPECT_EQ(threads, QStringList(threads.size(), "main"));
    // A 0.5 sine has an rms of about 0.354, -9 dB: level 0.82.
    EXPECT_NEAR(levels.front(), 0.82f, 0.01f);
}

TEST(CapturePipeline, ShowsAtMostThirtyLevelsASecond)
{
    CapturePipeline pipeline;
    // Time moves only when the test changes this variable, so the throttling does not depend on
    // how fast the machine runs.
    double now = 100.0;
    std::vector<float> shown;
    pipeline.clock = [&] { return now; };
    pipeline.wantsLevels = [] { return true; };
    pipeline.onLevel = [&](float level) { shown.push_back(level); };
    pipeline.begin(AudioConverter::create(stereo48k));
    // One second of 5 ms buffers, far more than 30 a second.
    for (int i = 0; i < 200; ++i) {
        // 240 frames at 48 kHz are 5 ms, matching the clock step below.
        pipeline.process(tone(stereo48k, 240, 0.5f, i * 240));
        now += 0.005;
    }
    EXPECT_LE(shown.size(), 30u);
    // A level can appear only when a buffer is processed: a gap of 1/30 s rounds up to seven
    // buffers or 35 ms, which gives about 29 levels. The lower bound catches throttling that is
    // too strict.
    EXPECT_GE(shown.size(), 25u);
}

TEST(CapturePipeline, EachLevelIsThePeakSinceTheLastOne)
{
    CapturePipeline pipeline;
    double now = 100.0;
    std::vector<float> shown;
    pipeline.clock = [&] { return now; };
    pipeline.wantsLevels = [] { return true; };
    pipeline.onLevel = [&](float level) { shown.push_back(level); };
    pipeline.begin(AudioConverter::create(stereo48k));
    // Within one throttle interval: 100 ms loud, then 200 ms nearly silent.
    int offset = 0;
    // offset is captured by reference and advances with each call, so the sine runs on unbroken
    // when the amplitude changes.
    auto play = [&](float amplitude, int frames) {
        pipeline.process(tone(stereo48k, frames, amplitude, offset));
        offset += frames;
    };
    for (int i = 0; i < 10; ++i)
        play(0.9f, 480);
    for (int i = 0; i < 20; ++i)
        play(0.01f, 480);
    ASSERT_EQ(shown.size(), 1u); // the first at once, the rest held back
    // 40 ms is longer than the 33 ms between levels, so the next buffer may show one. The clock
    // stood still during the thirty buffers before.
    now += 0.04;
    play(0.01f, 480);
    now += 0.04;
    play(0.01f, 480);
    ASSERT_EQ(shown.size(), 3u);
    // A 0.9 sine has an rms of about 0.636, or -3.9 dB, hence 0.92. The quiet one is at about -43
    // dB, hence 0.14, so the held peak has to be cleared once it has been shown.
    EXPECT_NEAR(shown[1], 0.92f, 0.02f); // the loud part, held over the quiet one
    EXPECT_NEAR(shown[2], 0.14f, 0.02f); // and then the quiet part alone
}

TEST(CapturePipeline, MetersNothingWhenNobodyListens)
{
    CapturePipeline pipeline;
    int clockReads = 0;
    // Each reading of the clock is counted, which turns any metering work into something the test
    // can see.
    pipeline.clock = [&] { return double(++clockReads); };
    pipeline.wantsLevels = [] { return false; };
    pipeline.begin(AudioConverter::create(stereo48k));
    pipeline.process(tone(stereo48k, 4800));
    // wantsLevels has to be asked before the clock is read, so a capture without a level listener
    // spends nothing on metering.
    EXPECT_EQ(clockReads, 0);
}
