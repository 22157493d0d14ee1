#include "core/protocol/WAVFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Every offset below is a signed 64-bit value checked against the file length before it
// is read, so no size field, however large, can reach past the end.
quint32 u32At(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16At(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

bool idAt(const QByteArray& b, qint64 at, const char (&id)[5])
{
    return b.size() >= at + 4 && std::equal(id, id + 4, b.constData() + at);
}

void putU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putU16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

bool WAVFile::isProtocolFormat() const
{
    return sampleRate == 16000 && channels == 1 && bitsPerSample == 16;
}

double WAVFile::durationSeconds() const
{
    // In floating point so that an absurd header cannot overflow; exact for every byte rate
    // below 2^53, and the result only matters for files in the protocol format.
    const double product =
        std::floor(static_cast<double>(sampleRate) * static_cast<double>(channels) *
                   static_cast<double>(bitsPerSample) / 8.0);
    const double byteRate = product < 1 ? 1.0 : product;
    return static_cast<double>(pcm.size()) / byteRate;
}

QString WAVFile::ReadError::description() const
{
    switch (kind) {
    case Kind::missingChunk:
        return detail + QStringLiteral(" 청크가 없습니다");
    case Kind::unsupportedFormat:
        return QStringLiteral("지원하지 않는 형식: ") + detail;
    case Kind::notRIFF:
        return QStringLiteral("RIFF/WAVE 파일이 아닙니다");
    }
    return {};
}

std::variant<WAVFile, WAVFile::ReadError> WAVFile::parse(const QByteArray& b)
{
    const qint64 n = b.size();
    if (n < 12 || !idAt(b, 0, "RIFF") || !idAt(b, 8, "WAVE"))
        return ReadError::notRIFF();
    if (n < 20)
        return ReadError::missingChunk(QStringLiteral("fmt"));

    bool haveFormat = false;
    bool haveData = false;
    quint16 formatTag = 0;
    WAVFile file;
    qint64 i = 12;
    while (i + 8 <= n) {
        const quint32 size = u32At(b, i + 4);
        const qint64 p = i + 8;
        const qint64 e = p + size;
        if (idAt(b, i, "fmt ") && size >= 16 && p + 16 <= n) {
            haveFormat = true;
            formatTag = u16At(b, p);
            file.channels = u16At(b, p + 2);
            file.sampleRate = u32At(b, p + 4);
            file.bitsPerSample = u16At(b, p + 14);
        } else if (idAt(b, i, "data")) {
            haveData = true;
            file.pcm = b.mid(p, std::min(n, e) - p);
        }
        i = e + (size % 2); // an odd-sized chunk is followed by a pad byte
    }

    if (!haveFormat)
        return ReadError::missingChunk(QStringLiteral("fmt"));
    if (!haveData)
        return ReadError::missingChunk(QStringLiteral("data"));
    if (formatTag != 1 && formatTag != 0xFFFE)
        return ReadError::unsupportedFormat(QStringLiteral("format %1").arg(formatTag));
    return file;
}

std::variant<WAVFile, WAVFile::ReadError, WAVFile::FileError> WAVFile::read(const QString& path)
{
    // Only a regular file: a pipe would block the open and a device such as /dev/zero would
    // be read without end. A link to a regular file is fine.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return FileError{QStringLiteral("일반 파일이 아닙니다")};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return FileError{f.errorString()};
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return FileError{f.errorString()};
    auto parsed = parse(bytes);
    if (auto* file = std::get_if<WAVFile>(&parsed))
        return std::move(*file);
    return std::get<ReadError>(parsed);
}

QByteArray WAVFile::make(const QByteArray& pcm, qint64 sampleRate, qint64 channels)
{
    const qint64 length = pcm.size();
    const qint64 pad = length % 2;
    if (channels < 0 || channels > 32767 || sampleRate < 0 || sampleRate > 4294967295LL ||
        sampleRate * channels > 2147483647LL || length + pad > 4294967259LL)
        qFatal("WAVFile::make: sample rate %lld, %lld channels or %lld data bytes out of range",
               static_cast<long long>(sampleRate), static_cast<long long>(channels),
               static_cast<long long>(length));

    QByteArray out;
    out.reserve(44 + length + pad);
    out.append("RIFF", 4);
    putU32(out, static_cast<quint32>(36 + length + pad));
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    putU32(out, 16);
    putU16(out, 1);
    putU16(out, static_cast<quint16>(channels));
    putU32(out, static_cast<quint32>(sampleRate));
    putU32(out, static_cast<quint32>(sampleRate * channels * 2));
    putU16(out, static_cast<quint16>(channels * 2));
    putU16(out, 16);
    out.append("data", 4);
    putU32(out, static_cast<quint32>(length));
    out.append(pcm);
    if (pad)
        out.append('\0');
    return out;
}
