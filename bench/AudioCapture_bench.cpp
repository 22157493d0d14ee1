// What the audio queue does with one second of 48 kHz stereo input: conversion to 16 kHz
// mono float, metering and cutting into protocol frames. Budget: under 2 ms.
#include "app/dictation/CapturePipeline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

// Builds the input before timing starts: a 440 Hz sine peaking at 0.3 of full scale, interleaved
// with the same value in each channel and cut into buffers of framesPerBuffer frames.
QList<QByteArray> oneSecond(const AudioFormat& format, int framesPerBuffer)
{
    QList<QByteArray> buffers;
    QByteArray current;
    for (int i = 0; i < format.sampleRate; ++i) {
        const double x = 0.3 * std::sin(2 * std::numbers::pi * 440 * i / format.sampleRate);
        for (int c = 0; c < format.channels; ++c) {
            if (format.sampleFormat == SampleFormat::int16) {
                // Scaling by 32767 puts the peak near 9830, well inside the 16-bit range.
                const auto s = qint16(std::lround(x * 32767));
                current.append(reinterpret_cast<const char*>(&s), 2);
            } else {
                const auto s = float(x);
                current.append(reinterpret_cast<const char*>(&s), 4);
            }
        }
        if ((i + 1) % framesPerBuffer == 0) {
            buffers.append(current);
            current.clear();
        }
    }
    // Keeps the short tail when the buffer size does not divide the rate. 48000 frames at 1024
    // give 46 full buffers and one of 896, while 960 gives exactly 50 and no tail.
    if (!current.isEmpty())
        buffers.append(current);
    return buffers;
}

void convertOneSecond(benchmark::State& state, SampleFormat sampleFormat)
{
    const AudioFormat format{48000, 2, sampleFormat};
    const QList<QByteArray> input = oneSecond(format, int(state.range(0)));
    CapturePipeline pipeline;
    qint64 bytes = 0;
    float lastLevel = 0;
    pipeline.onChunk = [&](const QByteArray& chunk) { bytes += chunk.size(); };
    pipeline.wantsLevels = [] { return true; };
    pipeline.onLevel = [&](float level) { lastLevel = level; };
    // Begun once, outside the timed loop, so setup is not measured and each iteration feeds the
    // same running pipeline.
    pipeline.begin(AudioConverter::create(format));
    for (auto _ : state) {
        for (const QByteArray& buffer : input)
            pipeline.process(buffer);
    }
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(lastLevel);
    // bytes adds up over all iterations, and kIsRate divides by the measured time. 3200 bytes make
    // one protocol frame, so the counter gives frames delivered per second of benchmark time.
    state.counters["frames/s"] =
        benchmark::Counter(double(bytes) / 3200, benchmark::Counter::kIsRate);
}

void BM_CaptureOneSecondFloat(benchmark::State& state)
{
    convertOneSecond(state, SampleFormat::float32);
}
void BM_CaptureOneSecondInt16(benchmark::State& state)
{
    convertOneSecond(state, SampleFormat::int16);
}

} // namespace

// Buffers of 1024 frames (a typical capture buffer) and of 20 ms (what the input asks for).
BENCHMARK(BM_CaptureOneSecondFloat)->Arg(1024)->Arg(960)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaptureOneSecondInt16)->Arg(1024)->Arg(960)->Unit(benchmark::kMicrosecond);
