// The audio path and the gateway protocol: what runs per captured buffer and per recording.
#include "core/protocol/PCM.h"
#include "core/protocol/Protocol.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A sine with a period of about 109 samples. Its 1.1 amplitude puts roughly a quarter of the
// samples beyond ±1, so the conversion also meets out-of-range input.
std::vector<float> sine(size_t count)
{
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = 1.1f * std::sin(static_cast<float>(i) * 0.0576f); // clips a little
    return samples;
}

// Float samples to 16-bit little-endian bytes; one second of audio per iteration.
void BM_PCMInt16LE(benchmark::State& state)
{
    const std::vector<float> samples = sine(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // A new byte array comes back on each pass, so its creation and release are part of the
        // measured time.
        QByteArray bytes = PCM::int16LE(samples);
        benchmark::DoNotOptimize(bytes.data());
    }
    // Items are samples, which keeps the rates of the 16000 and 4096 runs comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PCMInt16LE)->Arg(16000)->Arg(4096);

// What the capture does per buffer: convert, then cut into 3200-byte frames.
void BM_PCMConvertAndChunk(benchmark::State& state)
{
    const std::vector<float> samples = sine(static_cast<size_t>(state.range(0)));
    // Lives across iterations, so bytes short of a full frame carry over. 4096 samples make 8192
    // bytes: two frames and 1792 left, then 9984 bytes on the next pass, which give three. 16000
    // samples fill exactly ten.
    PCMChunker chunker(PCM::chunkBytes);
    for (auto _ : state) {
        QList<QByteArray> chunks = chunker.append(PCM::int16LE(samples));
        benchmark::DoNotOptimize(chunks.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PCMConvertAndChunk)->Arg(16000)->Arg(4096);

// Each entry has one term and three alternatives; the index makes all but the last alternative
// distinct. Zero entries leave the list empty.
StartMessage startWithVocabulary(int entries)
{
    QList<UserVocabEntry> vocab;
    for (int i = 0; i < entries; ++i)
        vocab.append({QStringLiteral("term-%1/쿠버네티스").arg(i),
                      {QStringLiteral("쿠베 %1").arg(i), QStringLiteral("kube %1").arg(i),
                       QStringLiteral("케이팔에스")}});
    return StartMessage(QStringLiteral("3f2b8c1e-9d4a-4e6b-a1c2-0f9e8d7c6b5a"), 16000,
                        PolishMode::minimal,
                        QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.sig"),
                        DictationMode::dev, SessionKind::dictation, vocab);
}

void BM_StartMessageEncode(benchmark::State& state)
{
    // Built before the loop, so only the JSON encoding is timed.
    const ClientMessage message =
        ClientMessage::start(startWithVocabulary(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        QString json = message.json();
        benchmark::DoNotOptimize(json.data());
    }
}
// The run with no entries is the baseline; the difference from 50 shows what the vocabulary costs.
BENCHMARK(BM_StartMessageEncode)->Arg(50)->Arg(0);

void BM_ServerMessageDecodeFinal(benchmark::State& state)
{
    // The adjacent literals join into one JSON text, with Korean in both text fields.
    const QString frame = QStringLiteral(
        R"({"type":"final","text":"오늘 회의는 세 시에 시작합니다. 자료는 공유 폴더에 올려 두었어요.",)"
        R"("raw":"오늘 회의는 세시에 시작합니다 자료는 공유 폴더에 올려 두었어요","polished":true,)"
        R"("reason":"ok","polishMs":182,"totalMs":912})");
    for (auto _ : state) {
        auto message = ServerMessage::decode(frame);
        benchmark::DoNotOptimize(message);
    }
}
BENCHMARK(BM_ServerMessageDecodeFinal);

} // namespace
