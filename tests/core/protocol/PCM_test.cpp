/*
 * Checks the conversion of float samples to 16-bit little-endian bytes, and the chunker that cuts
 * such a byte stream into pieces of a fixed size. The conversion is compared with a table of edge
 * values and then with a plain formula over a dense sweep. The chunker keeps state between calls:
 * append returns the chunks completed so far and holds back the remainder, which flush hands out
 * once. split does the same job on a whole buffer in one call. The chunker tests feed numbered
 * bytes, so that a lost, repeated or swapped byte shows up as a mismatch.
 */
#include "core/protocol/PCM.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Rebuilds a sample from its two bytes, low byte first. The casts to uchar matter where char is
// signed: a low byte of 0x80 or more would otherwise be sign-extended and overwrite the high byte
// in the OR. For example 00 c0 gives 0xc000, which is -16384 as a qint16.
qint16 sampleAt(const QByteArray& bytes, qsizetype index)
{
    const auto lo = static_cast<uchar>(bytes[2 * index]);
    const auto hi = static_cast<uchar>(bytes[2 * index + 1]);
    return static_cast<qint16>(lo | (hi << 8));
}

// Each byte holds its own position plus start, modulo 256. The buffer may begin uninitialized
// because the loop writes every byte.
QByteArray counting(qsizetype size, int start = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((start + i) & 0xff);
    return bytes;
}

} // namespace

TEST(PCM, ConvertsWithClampingAndHalfAwayRounding)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The expected values follow from clamping to -1..1 and then scaling by 32767: 0.1 gives
    // 3276.7, which rounds to 3277. Since the clamp comes before the scaling, the lowest result is
    // -32767. NaN of either sign becomes 0.
    const struct
    {
        float in;
        qint16 out;
    } cases[] = {
        {0.0f, 0},
        {-0.0f, 0},
        {0.5f, 16384}, // 16383.5 rounds away from zero
        {-0.5f, -16384},
        {0.25f, 8192}, // 8191.75
        {0.1f, 3277},
        {1.0f, 32767},
        {1.5f, 32767},
        {inf, 32767},
        {-1.0f, -32767}, // never -32768
        {-2.0f, -32767},
        {-inf, -32767},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-std::numeric_limits<float>::quiet_NaN(), 0},
        {1.0f / 32767.0f * 0.49f, 0},
        {std::nextafter(1.0f, 0.0f), 32767},
        {1e-40f, 0}, // subnormal
    };
    QList<float> samples;
    for (const auto& c : cases)
        samples.append(c.in);
    const QByteArray bytes = PCM::int16LE(samples);
    ASSERT_EQ(bytes.size(), samples.size() * 2);
    for (qsizetype i = 0; i < samples.size(); ++i)
        EXPECT_EQ(sampleAt(bytes, i), cases[i].out) << "sample " << cases[i].in;

    // Little-endian byte layout, spelled out for the values the gateway relies on.
    EXPECT_EQ(PCM::int16LE(QList<float>{0.5f, -0.5f, 1.0f, -1.0f}), QByteArray::fromHex("0040"
                                                                                        "00c0"
                                                                                        "ff7f"
                                                                                        "0180"));
    EXPECT_TRUE(PCM::int16LE(QList<float>{}).isEmpty());
}

TEST(PCM, MatchesReferenceRoundingOverTheWholeRange)
{
    // Every float step near the rounding boundaries must agree with the plain formula.
    std::vector<float> samples;
    // The sweep goes past 32767 on both sides so that it reaches the clamped region too: 40000 /
    // 32767 is about 1.22.
    for (int i = -40000; i <= 40000; ++i) {
        const float x = static_cast<float>(i) / 32767.0f;
        samples.push_back(x);
        // The closest floats on either side of x catch a conversion that is off by the smallest
        // possible step.
        samples.push_back(std::nextafter(x, 2.0f));
        samples.push_back(std::nextafter(x, -2.0f));
        // These lie at or next to the midpoint between two integers, where the rounding direction
        // decides the result.
        samples.push_back((static_cast<float>(i) + 0.5f) / 32767.0f);
    }
    const QByteArray bytes = PCM::int16LE(samples);
    for (size_t i = 0; i < samples.size(); ++i) {
        const float clamped = std::max(std::min(samples[i], 1.0f), -1.0f);
        // std::round takes halves away from zero, unlike the default rounding mode, which takes
        // them to the even neighbour.
        const auto expected = static_cast<qint16>(std::round(clamped * 32767.0f));
        ASSERT_EQ(sampleAt(bytes, static_cast<qsizetype>(i)), expected) << samples[i];
    }
    // Both overloads agree, and so do the bulk and the one-sample paths.
    EXPECT_EQ(PCM::int16LE(QList<float>(samples.begin(), samples.end())), bytes);
    // A sample fills two bytes, so sample i sits at byte offset 2 * i of the bulk result.
    for (size_t i = 0; i < 4000; ++i)
        ASSERT_EQ(PCM::int16LE(std::span<const float>(&samples[i], 1)), bytes.mid(2 * i, 2)) << i;
}

TEST(PCMChunker, KeepsTheStreamWholeAndInOrder)
{
    PCMChunker chunker(PCM::chunkBytes);
    EXPECT_EQ(chunker.chunkBytes(), 3200);
    EXPECT_TRUE(chunker.append({}).isEmpty());
    EXPECT_EQ(chunker.flush(), std::nullopt);

    // 9610 bytes make three full chunks and leave 10 bytes over.
    const QByteArray stream = counting(3200 * 3 + 10);
    // One byte short of a chunk, so nothing comes out yet; the single byte appended next completes
    // it.
    EXPECT_TRUE(chunker.append(stream.left(3199)).isEmpty());
    const QList<QByteArray> one = chunker.append(stream.mid(3199, 1));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0], stream.left(3200));

    // The other 6410 bytes arrive at once and must give two chunks in one call. Their order is
    // visible in the data: the chunk from offset 3200 starts with byte 128, the one from 6400 with
    // byte 0.
    const QList<QByteArray> two = chunker.append(stream.mid(3200));
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0], stream.mid(3200, 3200));
    EXPECT_EQ(two[1], stream.mid(6400, 3200));
    EXPECT_EQ(chunker.flush(), stream.right(10));
    // The first flush emptied the remainder, so a second one has nothing to return.
    EXPECT_EQ(chunker.flush(), std::nullopt);
}

TEST(PCMChunker, IrregularAppendsReassembleExactly)
{
    // Appends of every awkward size, across chunk borders, concatenate back to the input.
    PCMChunker chunker(8);
    const QByteArray stream = counting(1000, 7);
    QByteArray rebuilt;
    qsizetype pos = 0;
    // The steps mix empty, short, exact and oversized appends. After 0, 1 and 7 the first 8-byte
    // chunk is complete; the later 9 gives one chunk and leaves 1 byte, which the 15 fills up to
    // two more chunks.
    for (qsizetype step : {0, 1, 7, 8, 9, 15, 16, 17, 3, 100, 5, 0, 2}) {
        for (const QByteArray& chunk : chunker.append(stream.mid(pos, step))) {
            EXPECT_EQ(chunk.size(), 8);
            rebuilt += chunk;
        }
        pos += step;
    }
    // The steps add up to 183 bytes, so the other 817 go in here together with the 7 still held,
    // making 103 chunks.
    for (const QByteArray& chunk : chunker.append(stream.mid(pos)))
        rebuilt += chunk;
    // flush returns no value when nothing is held, as happens here because 1000 is a multiple of
    // 8. The check keeps the test valid for other lengths.
    if (auto rest = chunker.flush())
        rebuilt += *rest;
    EXPECT_EQ(rebuilt, stream);

    // An exact multiple leaves nothing to flush; a copy keeps its own remainder.
    PCMChunker exact(4);
    EXPECT_EQ(exact.append(counting(8)).size(), 2);
    EXPECT_EQ(exact.flush(), std::nullopt);
    exact.append(counting(2));
    // The copy is taken while bytes 0 and 1 are held. Completing its chunk with 2 and 3 must not
    // drain the original, which still flushes its own two bytes.
    PCMChunker copy = exact;
    EXPECT_EQ(copy.append(counting(2, 2)).size(), 1);
    EXPECT_EQ(exact.flush(), counting(2));
}

TEST(PCMChunker, SplitsAWholeBuffer)
{
    const auto sizes = [](const QList<QByteArray>& chunks) {
        QList<qsizetype> out;
        for (const QByteArray& c : chunks)
            out.append(c.size());
        return out;
    };
    const QByteArray data = counting(7000);
    const QList<QByteArray> chunks = PCMChunker::split(data, 3200);
    // 7000 is 2 * 3200 + 600: the short tail is returned as a last chunk, whereas an exact
    // multiple gets no empty one.
    EXPECT_EQ(sizes(chunks), (QList<qsizetype>{3200, 3200, 600}));
    EXPECT_EQ(chunks[0] + chunks[1] + chunks[2], data);
    EXPECT_EQ(sizes(PCMChunker::split(counting(6400), 3200)), (QList<qsizetype>{3200, 3200}));
    EXPECT_TRUE(PCMChunker::split({}, 3200).isEmpty());
}

TEST(PCMChunkerDeathTest, RefusesSizesThatAreNotPositiveAndEven)
{
    // The threadsafe style runs the test binary afresh for each death check instead of continuing
    // in a forked copy of the process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An odd size such as 3 would cut a two-byte sample in half at a chunk border. Both the
    // constructor and split must end the process with the message given.
    for (qint64 bad : {0, -2, 3, 3201}) {
        EXPECT_DEATH(PCMChunker{bad}, "positive and even") << bad;
        EXPECT_DEATH(PCMChunker::split(counting(10), bad), "positive and even") << bad;
    }
}
