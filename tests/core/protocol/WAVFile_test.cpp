/*
 * Checks WAV reading and writing by building files byte by byte and comparing what comes back. The
 * helpers nest: u16 and u32 encode fields, fmtBody and chunk assemble pieces, and riff wraps them,
 * so a test can damage one field and leave the rest valid. Those bytes go through WAVFile::parse,
 * by way of fileOf when they should load and errorOf when they should fail. Headers from
 * WAVFile::make are compared at fixed offsets before being parsed back, so a mistake shared by
 * writer and reader cannot hide.
 */
#include "core/protocol/WAVFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray u32(quint32 v)
{
    // The explicit length of 4 matters: u32(16) is 10 00 00 00, and a length found by looking for
    // a terminator would stop at the first zero byte.
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

QByteArray u16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

// One chunk; the size field may lie.
QByteArray chunk(const char* id, const QByteArray& body, std::optional<quint32> size = {},
                 bool pad = true)
{
    // The size counts the body alone, without the 8 header bytes or the pad: "abcde" says 5 but
    // takes 8 + 5 + 1 = 14 bytes.
    QByteArray out =
        QByteArray(id, 4) + u32(size.value_or(static_cast<quint32>(body.size()))) + body;
    if (pad && body.size() % 2)
        out.append('\0');
    return out;
}

// With extra at 0 the body is the basic 16 bytes; 2 or 24 more give the 18 and 40 byte forms. The
// derived fields follow from the arguments: 16000 Hz, mono, 16 bits gives 32000 bytes per second
// and 2 bytes per frame.
QByteArray fmtBody(quint16 tag = 1, quint16 channels = 1, quint32 rate = 16000, quint16 bits = 16,
                   qsizetype extra = 0)
{
    return u16(tag) + u16(channels) + u32(rate) + u32(rate * channels * bits / 8) +
           u16(channels * bits / 8) + u16(bits) + QByteArray(extra, 'x');
}

// The default size of 0 is untrue for any file with chunks, so each tolerant case that uses it
// also shows that the parser does not rely on this field.
QByteArray riff(const QByteArray& chunks, quint32 riffSize = 0)
{
    return "RIFF" + u32(riffSize) + "WAVE" + chunks;
}

WAVFile::ReadError errorOf(const QByteArray& bytes)
{
    auto result = WAVFile::parse(bytes);
    if (auto* e = std::get_if<WAVFile::ReadError>(&result))
        return *e;
    // ADD_FAILURE is used because the fatal ASSERT macros cannot return from a function with a
    // result. The test goes on with a default error.
    ADD_FAILURE() << "parsed although it should not";
    return {};
}

WAVFile fileOf(const QByteArray& bytes)
{
    auto result = WAVFile::parse(bytes);
    if (auto* e = std::get_if<WAVFile::ReadError>(&result)) {
        ADD_FAILURE() << e->description().toStdString();
        return {};
    }
    return std::get<WAVFile>(result);
}

} // namespace

TEST(WAVFile, WritesTheCanonicalHeader)
{
    const QByteArray pcm(64000, '\x11');
    const QByteArray file = WAVFile::make(pcm, 16000, 1);
    ASSERT_EQ(file.size(), 44 + 64000);
    EXPECT_EQ(file.left(4), "RIFF");
    // The RIFF size leaves out the first 8 bytes: 44 + 64000 - 8 = 64036.
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 4), 64036u);
    EXPECT_EQ(file.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 16), 16u);
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 20), 1u);
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 22), 1u);
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 24), 16000u);
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 28), 32000u);
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 32), 2u);
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 34), 16u);
    EXPECT_EQ(file.mid(36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 40), 64000u);
    EXPECT_EQ(file.mid(44), pcm);

    const WAVFile back = fileOf(file);
    EXPECT_EQ(back, (WAVFile{16000, 1, 16, pcm}));
    EXPECT_TRUE(back.isProtocolFormat());
    // 64000 bytes at 32000 bytes per second.
    EXPECT_DOUBLE_EQ(back.durationSeconds(), 2.0);

    // An odd body needs a pad byte, 44 + 3 + 1 = 48. The RIFF size counts it (40) but the data
    // size does not (3), so reading back gives "abc" without the zero.
    const QByteArray odd = WAVFile::make("abc", 16000, 1);
    ASSERT_EQ(odd.size(), 48);
    EXPECT_EQ(qFromLittleEndian<quint32>(odd.constData() + 4), 40u);
    EXPECT_EQ(qFromLittleEndian<quint32>(odd.constData() + 40), 3u);
    EXPECT_EQ(odd[47], '\0');
    EXPECT_EQ(fileOf(odd).pcm, "abc");

    const QByteArray empty = WAVFile::make({}, 16000, 1);
    ASSERT_EQ(empty.size(), 44);
    EXPECT_EQ(qFromLittleEndian<quint32>(empty.constData() + 4), 36u);
    EXPECT_EQ(qFromLittleEndian<quint32>(empty.constData() + 40), 0u);

    // Two channels of 2 bytes make a 4-byte frame, and 48000 * 4 = 192000 bytes per second.
    const QByteArray stereo = WAVFile::make(QByteArray(8, 'x'), 48000, 2);
    EXPECT_EQ(qFromLittleEndian<quint32>(stereo.constData() + 28), 192000u);
    EXPECT_EQ(qFromLittleEndian<quint16>(stereo.constData() + 32), 4u);
    EXPECT_FALSE(fileOf(stereo).isProtocolFormat());
}

TEST(WAVFile, ReadsTolerantly)
{
    const QByteArray data = chunk("data", "0123456789");
    // Each row is well formed except for the oddity it names. The extensible row fills its
    // extension with 'x', so its contents cannot be a condition for loading. In the oversized data
    // row 956 bytes are present and 1000000 claimed, and the result is cut to the 956. "junk567"
    // is 7 bytes, one short of a chunk header, so the walk ends there.
    const struct
    {
        const char* name;
        QByteArray bytes;
        WAVFile expected;
    } cases[] = {
        {"fmt of 16", riff(chunk("fmt ", fmtBody()) + data), {16000, 1, 16, "0123456789"}},
        {"fmt of 18",
         riff(chunk("fmt ", fmtBody(1, 1, 16000, 16, 2)) + data),
         {16000, 1, 16, "0123456789"}},
        {"fmt of 40, extensible",
         riff(chunk("fmt ", fmtBody(0xFFFE, 2, 44100, 24, 24)) + data),
         {44100, 2, 24, "0123456789"}},
        {"odd unknown chunk and its pad skipped",
         riff(chunk("fmt ", fmtBody()) + chunk("LIST", "abcde") + data),
         {16000, 1, 16, "0123456789"}},
        {"data before fmt", riff(data + chunk("fmt ", fmtBody())), {16000, 1, 16, "0123456789"}},
        {"later chunks replace earlier ones",
         riff(chunk("fmt ", fmtBody(1, 2, 8000, 8)) + chunk("data", "old") +
              chunk("fmt ", fmtBody()) + data),
         {16000, 1, 16, "0123456789"}},
        {"short fmt skipped, good one found",
         riff(chunk("fmt ", QByteArray(14, '\0')) + chunk("fmt ", fmtBody()) + data),
         {16000, 1, 16, "0123456789"}},
        {"any RIFF size",
         riff(chunk("fmt ", fmtBody()) + data, 0xFFFFFFFF),
         {16000, 1, 16, "0123456789"}},
        {"data claims more than the file holds",
         riff(chunk("fmt ", fmtBody()) + chunk("data", QByteArray(1000 - 44, 'd'), 1000000)),
         {16000, 1, 16, QByteArray(1000 - 44, 'd')}},
        {"trailing bytes shorter than a header ignored",
         riff(chunk("fmt ", fmtBody()) + data + "junk567"),
         {16000, 1, 16, "0123456789"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileOf(c.bytes), c.expected);
    }
}

TEST(WAVFile, BadFilesGiveTheReadError)
{
    using E = WAVFile::ReadError;
    const QByteArray data = chunk("data", "0123");
    // Rows sit just below the limits: 11 bytes is one short of the 12-byte file header, and 19
    // leaves 7 where a chunk header needs 8. When both chunks are absent, fmt is the one reported.
    // In the huge chunk row the LIST body starts at 44, and 44 + 0xFFFFFFF0 in 32 bits would wrap
    // to 28, sending the walk backwards instead of past the end.
    const struct
    {
        const char* name;
        QByteArray bytes;
        E expected;
    } cases[] = {
        {"empty", {}, E::notRIFF()},
        {"11 bytes", QByteArray("RIFF\0\0\0\0WAV", 11), E::notRIFF()},
        {"not RIFF", "RIFX" + u32(0) + "WAVE" + chunk("fmt ", fmtBody()) + data, E::notRIFF()},
        {"not WAVE", "RIFF" + u32(0) + "AVI " + chunk("fmt ", fmtBody()) + data, E::notRIFF()},
        {"header only", riff({}), E::missingChunk(u"fmt"_qs)},
        {"19 bytes", riff("fmt 123"), E::missingChunk(u"fmt"_qs)},
        {"data without fmt", riff(data), E::missingChunk(u"fmt"_qs)},
        {"fmt without data", riff(chunk("fmt ", fmtBody())), E::missingChunk(u"data"_qs)},
        {"neither", riff(chunk("LIST", "abcd")), E::missingChunk(u"fmt"_qs)},
        {"fmt of 14", riff(chunk("fmt ", QByteArray(14, '\0')) + data), E::missingChunk(u"fmt"_qs)},
        {"fmt cut short by the end", riff(chunk("fmt ", fmtBody()).left(20)),
         E::missingChunk(u"fmt"_qs)},
        {"float format", riff(chunk("fmt ", fmtBody(3, 1, 16000, 32)) + data),
         E::unsupportedFormat(u"format 3"_qs)},
        {"format 0", riff(chunk("fmt ", fmtBody(0)) + data), E::unsupportedFormat(u"format 0"_qs)},
        {"huge chunk hides the data",
         riff(chunk("fmt ", fmtBody()) + chunk("LIST", "ab", 0xFFFFFFF0) + data),
         E::missingChunk(u"data"_qs)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.bytes), c.expected);
    }

    EXPECT_EQ(E::notRIFF().description(), u"RIFF/WAVE 파일이 아닙니다"_qs);
    EXPECT_EQ(E::missingChunk(u"fmt"_qs).description(), u"fmt 청크가 없습니다"_qs);
    EXPECT_EQ(E::missingChunk(u"data"_qs).description(), u"data 청크가 없습니다"_qs);
    EXPECT_EQ(E::unsupportedFormat(u"format 3"_qs).description(),
              u"지원하지 않는 형식: format 3"_qs);
}

TEST(WAVFile, NoTruncationOrLyingSizeReadsOutOfBounds)
{
    // Every prefix of a file with several chunks, and every chunk size field replaced by
    // awkward values, must parse or give an error; the sanitiser build catches any stray read.
    const QByteArray good = riff(chunk("fmt ", fmtBody(1, 1, 16000, 16, 2)) + chunk("LIST", "abc") +
                                 chunk("data", QByteArray(37, 'd')) + chunk("cue ", "xy"));
    for (qsizetype len = 0; len <= good.size(); ++len) {
        auto result = WAVFile::parse(good.left(len));
        if (auto* file = std::get_if<WAVFile>(&result)) {
            // A cut inside the data body may give fewer than the 37 bytes, but more would mean
            // reading beyond the chunk.
            EXPECT_LE(file->pcm.size(), 37) << len;
        }
    }
    const qsizetype sizeFields[] = {16, 4 + 8 + 18 + 4, 12 + 26 + 12 + 4, 12 + 26 + 12 + 46 + 4};
    for (qsizetype at : sizeFields) {
        // 15 to 17 lie around the 16-byte fmt minimum. The largest values overflow 32 bits once a
        // header or pad is added: 0xFFFFFFFF + 1 is 0.
        for (quint32 lie : {0u, 1u, 2u, 15u, 16u, 17u, 0x7FFFFFFFu, 0xFFFFFFF7u, 0xFFFFFFFFu}) {
            // A new copy for each value keeps one lie per file; writing through data() detaches
            // it, so good stays as built.
            QByteArray bad = good;
            qToLittleEndian(lie, bad.data() + at);
            (void)WAVFile::parse(bad);
            (void)WAVFile::parse(bad.left(bad.size() - 3));
        }
    }
}

TEST(WAVFile, ReadsFromDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"take.wav"_qs);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(WAVFile::make("\x01\x02\x03\x04", 16000, 1));
    // Closing flushes QFile's buffer; without it the read below could find an incomplete file.
    out.close();

    auto ok = WAVFile::read(path);
    ASSERT_TRUE(std::holds_alternative<WAVFile>(ok));
    EXPECT_EQ(std::get<WAVFile>(ok).pcm, "\x01\x02\x03\x04");

    QFile junk(dir.filePath(u"junk.wav"_qs));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("hello");
    junk.close();
    auto bad = WAVFile::read(junk.fileName());
    ASSERT_TRUE(std::holds_alternative<WAVFile::ReadError>(bad));
    // The file opened well but its 5 bytes are no RIFF header, so the result is a ReadError and
    // not the FileError used for paths that cannot be read.
    EXPECT_EQ(std::get<WAVFile::ReadError>(bad), WAVFile::ReadError::notRIFF());

    // A pipe would block the open and a device would be read without end: both are refused
    // before anything is opened.
    const QString fifo = dir.filePath(u"pipe.wav"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& unreadable :
         {dir.filePath(u"missing.wav"_qs), dir.path(), fifo, u"/dev/zero"_qs}) {
        auto missing = WAVFile::read(unreadable);
        ASSERT_TRUE(std::holds_alternative<WAVFile::FileError>(missing))
            << unreadable.toStdString();
        EXPECT_FALSE(std::get<WAVFile::FileError>(missing).description().isEmpty());
    }
}

TEST(WAVFile, DurationGuardsItsByteRate)
{
    // 8000 * 2 * 8 / 8 = 16000 bytes per second, so 8000 bytes last half a second.
    EXPECT_DOUBLE_EQ((WAVFile{8000, 2, 8, QByteArray(8000, 'x')}).durationSeconds(), 0.5);
    // A rate of 0 would divide by zero; the byte rate is raised to 1, so 10 bytes count as 10
    // seconds.
    EXPECT_DOUBLE_EQ((WAVFile{0, 1, 16, QByteArray(10, 'x')}).durationSeconds(), 10.0);
    EXPECT_DOUBLE_EQ((WAVFile{1, 1, 4, QByteArray(3, 'x')}).durationSeconds(), 3.0); // 4/8 → 1
    // This product is just under 2^64, beyond a signed 64-bit integer. The result must stay a tiny
    // positive number and not turn negative or zero.
    EXPECT_GT((WAVFile{0xFFFFFFFF, 0xFFFF, 0xFFFF, QByteArray(1, 'x')}).durationSeconds(), 0.0);
}

TEST(WAVFileDeathTest, RefusesHeadersThatCannotBeWritten)
{
    // The threadsafe style runs the test binary again for each death check instead of continuing
    // in a forked copy of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(WAVFile::make({}, 16000, -1), "out of range");
    // 32768 channels fit a 16-bit field, but the frame size of 65536 bytes does not.
    EXPECT_DEATH(WAVFile::make({}, 16000, 32768), "out of range");
    EXPECT_DEATH(WAVFile::make({}, -1, 1), "out of range");
    // 2^32 is one more than the rate field holds. With 0 channels the byte rate is 0, so only a
    // check of the rate itself can refuse this.
    EXPECT_DEATH(WAVFile::make({}, 4294967296LL, 0), "out of range");
    // Here the rate fits, but 2^30 * 2 channels * 2 bytes is 2^32, one too many for the byte rate
    // field.
    EXPECT_DEATH(WAVFile::make({}, 1073741824LL, 2), "out of range");
}
