/*
 * Feeds synthetic sine tones through a streaming converter and checks what comes out: mono float
 * samples at 16 kHz. The path is the same in nearly all the tests: tone builds bytes in a given
 * format, a converter is created for that same format, and convertAll pushes the bytes through in
 * pieces and flushes at the end. The result is then judged by its length, its level, its zero
 * crossings or by comparison with another run. The flush belongs to the measurement, since the
 * sample counts are those after it.
 */
#include "platform/AudioConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// `seconds` of a sine of `freq` Hz at `amplitude`, interleaved over `format.channels`
// identical channels, in the format's sample encoding.
QByteArray tone(const AudioFormat& format, double freq, double seconds, double amplitude = 0.5)
{
    // Rounds to the nearest whole frame: 0.25 s at 22050 Hz is 5512.5 frames and becomes 5513.
    const int frames = static_cast<int>(std::lround(format.sampleRate * seconds));
    QByteArray out;
    out.reserve(frames * format.bytesPerFrame());
    for (int i = 0; i < frames; ++i) {
        const double x = amplitude * std::sin(2 * std::numbers::pi * freq * i / format.sampleRate);
        for (int c = 0; c < format.channels; ++c) {
            switch (format.sampleFormat) {
            case SampleFormat::uint8: {
                // Unsigned 8-bit silence is 128, not 0. With amplitude 0.5 the peak is 63.5,
                // rounded to 64, so the bytes run from 64 to 192.
                const auto s = static_cast<quint8>(std::lround(x * 127) + 128);
                out.append(reinterpret_cast<const char*>(&s), 1);
                break;
            }
            case SampleFormat::int16: {
                const auto s = static_cast<qint16>(std::lround(x * 32767));
                out.append(reinterpret_cast<const char*>(&s), 2);
                break;
            }
            case SampleFormat::int32: {
                // The scaling stays in double because a float cannot hold 2147483647 exactly, and
                // would round it up to a value that no longer fits in a qint32.
                const auto s = static_cast<qint32>(std::llround(x * 2147483647.0));
                out.append(reinterpret_cast<const char*>(&s), 4);
                break;
            }
            case SampleFormat::float32: {
                const auto s = static_cast<float>(x);
                out.append(reinterpret_cast<const char*>(&s), 4);
                break;
            }
            }
        }
    }
    return out;
}

// Converts `input` fed in pieces of `piece` bytes, then flushes.
std::vector<float> convertAll(AudioConverter& converter, const QByteArray& input, qsizetype piece)
{
    std::vector<float> out;
    // The last piece is cut to what is left: 10 bytes in pieces of 3 go in as 3, 3, 3 and 1.
    // `piece` must be positive or the loop never advances. Empty input goes straight to the flush.
    for (qsizetype pos = 0; pos < input.size(); pos += piece)
        converter.convert(QByteArrayView(input).sliced(pos, std::min(piece, input.size() - pos)),
                          out);
    converter.flush(out);
    return out;
}

// RMS of the middle of a signal, away from the filter's run-in and run-out.
double steadyRms(const std::vector<float>& s)
{
    // Takes the second and third quarters, so 8000 samples are measured from 2000 up to 6000. With
    // fewer than two samples the range is empty and the result is NaN, which fails both level
    // checks of the caller.
    const std::size_t from = s.size() / 4, to = s.size() * 3 / 4;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

double gainDb(double rmsOut, double amplitudeIn)
{
    // A sine's RMS is its amplitude divided by the square root of two, so 0.5 in gives a reference
    // of about 0.354. An output RMS of 0.177 is then about -6 dB.
    return 20 * std::log10(rmsOut / (amplitudeIn / std::sqrt(2.0)));
}

} // namespace

TEST(AudioConverter, EveryInputSampleComesOutAtSixteenKilohertz)
{
    // 250 ms of input, streamed in capture-sized buffers, is 4000 samples after the flush:
    // the frame counts of a recording depend on it.
    for (const int rate : {48000, 44100, 16000, 8000, 96000, 22050}) {
        SCOPED_TRACE(rate);
        const AudioFormat format{rate, 2, SampleFormat::float32};
        auto converter = AudioConverter::create(format);
        ASSERT_TRUE(converter);
        // A stereo float frame has 8 bytes, so a buffer holds 1024 frames. At 48 kHz the 12000
        // frames arrive as eleven full buffers and one of 736 frames.
        const auto out = convertAll(*converter, tone(format, 440, 0.25), 1024 * 8);
        EXPECT_EQ(out.size(), 4000u);
    }
}

TEST(AudioConverter, PassesSpeechAndRemovesWhatWouldFoldBack)
{
    // Dropping samples would fold 10 kHz onto 6 kHz at full strength; a low-pass
    // resampler keeps the band below 8 kHz and removes what lies above it.
    const AudioFormat format{48000, 1, SampleFormat::float32};
    // -0.5 dB is a loss of about 6 percent and -60 dB leaves a thousandth. 7 kHz is allowed a
    // little more loss because it lies close to the 8 kHz edge. Folding would put 9 and 23 kHz at
    // 7 kHz and 15 kHz at 1 kHz, inside the band that must stay.
    const struct
    {
        double freq;
        double minDb, maxDb;
    } cases[] = {
        {100, -0.5, 0.5},  {440, -0.5, 0.5},   {3000, -0.5, 0.5},  {7000, -1.0, 0.5},
        {9000, -200, -60}, {10000, -200, -60}, {15000, -200, -60}, {23000, -200, -60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freq);
        auto converter = AudioConverter::create(format);
        const auto out = convertAll(*converter, tone(format, c.freq, 0.5), 4096);
        const double db = gainDb(steadyRms(out), 0.5);
        EXPECT_GE(db, c.minDb);
        EXPECT_LE(db, c.maxDb);
    }
}

TEST(AudioConverter, KeepsTheToneWhereItWas)
{
    const AudioFormat format{44100, 2, SampleFormat::int16};
    auto converter = AudioConverter::create(format);
    const auto out = convertAll(*converter, tone(format, 440, 1.0), 3000);
    int crossings = 0;
    // A sine crosses zero twice a cycle, so 8000 samples at 16 kHz hold 220 cycles and 440
    // crossings. The margin of 2 covers crossings at the two ends of the window. The indexes rely
    // on one second of input giving well over 12000 samples.
    for (std::size_t i = 4000; i < 12000; ++i) // half a second in the middle
        if ((out[i - 1] < 0) != (out[i] < 0))
            ++crossings;
    EXPECT_NEAR(crossings, 440, 2);
}

TEST(AudioConverter, EverySampleFormatAndChannelCountGivesTheSameSignal)
{
    const AudioFormat reference{48000, 1, SampleFormat::float32};
    auto refConverter = AudioConverter::create(reference);
    const auto expected = convertAll(*refConverter, tone(reference, 440, 0.1), 4096);
    // The tolerance follows the encoding's step: half a step is about 0.004 for 8 bits and
    // 0.000015 for 16. All channels carry the same tone, so a proper average equals the mono
    // reference, while a plain sum of six channels would be six times too loud.
    const struct
    {
        SampleFormat sampleFormat;
        int channels;
        float tolerance;
    } cases[] = {
        {SampleFormat::float32, 2, 1e-6f}, {SampleFormat::int16, 1, 1e-4f},
        {SampleFormat::int16, 2, 1e-4f},   {SampleFormat::int32, 6, 1e-6f},
        {SampleFormat::uint8, 2, 2e-2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.sampleFormat) << " x" << c.channels);
        const AudioFormat format{48000, c.channels, c.sampleFormat};
        auto converter = AudioConverter::create(format);
        ASSERT_TRUE(converter);
        const auto out = convertAll(*converter, tone(format, 440, 0.1), 4096);
        // Stops here on a mismatch, because the loop below indexes `expected` with positions from
        // `out`.
        ASSERT_EQ(out.size(), expected.size());
        float worst = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            worst = std::max(worst, std::fabs(out[i] - expected[i]));
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(AudioConverter, FramesSplitAcrossBuffersAreJoined)
{
    // The audio stack may cut a buffer anywhere, even inside a sample.
    const AudioFormat format{48000, 2, SampleFormat::int16};
    const QByteArray input = tone(format, 440, 0.1);
    auto whole = AudioConverter::create(format);
    const auto expected = convertAll(*whole, input, input.size());
    // A frame has 4 bytes and all these sizes are odd, so cuts fall inside samples: 1001 bytes are
    // 250 frames and one byte. The comparison is exact, so the output may not depend on the cuts
    // at all.
    for (const qsizetype piece : {1, 3, 7, 1001}) {
        SCOPED_TRACE(piece);
        auto converter = AudioConverter::create(format);
        EXPECT_EQ(convertAll(*converter, input, piece), expected);
    }
}

TEST(AudioConverter, FlushStartsAFreshStream)
{
    const AudioFormat format{48000, 1, SampleFormat::float32};
    auto converter = AudioConverter::create(format);
    const QByteArray input = tone(format, 1000, 0.05);
    // The same converter produces both runs, so equality at the end shows that flush also cleared
    // the filter's memory of earlier samples.
    const auto first = convertAll(*converter, input, 960);
    // A partial frame at the end of one stream does not leak into the next either.
    std::vector<float> ignored;
    converter->convert(QByteArrayView(input).first(3), ignored);
    converter->flush(ignored);
    EXPECT_EQ(convertAll(*converter, input, 960), first);
}

TEST(AudioConverter, RefusesFormatsItCannotConvert)
{
    // Besides zero or negative rates and zero channels, rates very far from 16 kHz are refused:
    // 500 Hz is 32 times lower and 1536000 Hz is 96 times higher. The exact limits are not pinned
    // here.
    EXPECT_FALSE(AudioConverter::create({0, 2, SampleFormat::float32}));
    EXPECT_FALSE(AudioConverter::create({-48000, 2, SampleFormat::float32}));
    EXPECT_FALSE(AudioConverter::create({48000, 0, SampleFormat::float32}));
    EXPECT_FALSE(AudioConverter::create({500, 1, SampleFormat::int16}));
    EXPECT_FALSE(AudioConverter::create({1536000, 2, SampleFormat::int16}));
    EXPECT_TRUE(AudioConverter::create({8000, 1, SampleFormat::int16}));
}
