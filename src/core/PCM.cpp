/*
 * Converts float samples to 16-bit little-endian bytes and cuts a byte stream into chunks of equal
 * size. The conversion keeps no state, while a PCMChunker carries the bytes short of a full chunk
 * from one append to the next. A stream has to end with flush, which hands out that remainder;
 * split runs the whole sequence for bytes already complete.
 */
#include "core/PCM.h"

#include <QtEndian>

#include <cstring>

namespace {

// One sample, in single precision. Truncation plus an exact correction rounds halves away
// from zero without a library call, so the loop below vectorises.
inline qint16 toInt16(float x)
{
    // NaN compares false with everything, so both clamps would let it through to an integer cast
    // with undefined behaviour; it becomes silence here.
    if (x != x)
        x = 0.0f;
    x = x >= 1.0f ? 1.0f : x;
    x = x < -1.0f ? -1.0f : x;
    // Both ends scale by 32767, so -1.0 gives -32767 and -32768 is never produced. 0.5 gives
    // 16383.5, truncated to 16383 and then corrected to 16384.
    const float scaled = x * 32767.0f;
    int whole = static_cast<int>(scaled);
    const float fraction = scaled - static_cast<float>(whole); // exact: both are close
    whole += (fraction >= 0.5f) - (fraction <= -0.5f);
    return static_cast<qint16>(whole);
}

} // namespace

QByteArray PCM::int16LE(std::span<const float> samples)
{
    QByteArray out(static_cast<qsizetype>(samples.size() * 2), Qt::Uninitialized);
    auto* dst = reinterpret_cast<uchar*>(out.data());
    const float* src = samples.data();
    const size_t n = samples.size();
    for (size_t i = 0; i < n; ++i) {
        const qint16 value = qToLittleEndian(toInt16(src[i]));
        std::memcpy(dst + 2 * i, &value, 2);
    }
    return out;
}

QByteArray PCM::int16LE(const QList<float>& samples)
{
    return int16LE(std::span<const float>(samples.constData(), samples.size()));
}

PCMChunker::PCMChunker(qint64 chunkBytes)
    : m_chunkBytes(chunkBytes)
{
    if (chunkBytes <= 0 || chunkBytes % 2 != 0)
        qFatal("PCMChunker: chunk size %lld must be positive and even",
               static_cast<long long>(chunkBytes));
}

QList<QByteArray> PCMChunker::append(const QByteArray& bytes)
{
    QList<QByteArray> chunks;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();

    // With chunks of 4 bytes, 3 held and 6 arriving, 1 byte completes the held chunk, 4 form
    // another and 1 is held for the next call.
    if (!m_buffer.isEmpty()) {
        const qsizetype need = m_chunkBytes - m_buffer.size();
        if (left < need) {
            m_buffer.append(data, left);
            return chunks;
        }
        m_buffer.append(data, need);
        chunks.append(std::exchange(m_buffer, QByteArray()));
        data += need;
        left -= need;
    }
    if (left >= m_chunkBytes)
        chunks.reserve(chunks.size() + left / m_chunkBytes);
    while (left >= m_chunkBytes) {
        chunks.append(QByteArray(data, m_chunkBytes));
        data += m_chunkBytes;
        left -= m_chunkBytes;
    }
    if (left > 0)
        m_buffer = QByteArray(data, left);
    return chunks;
}

std::optional<QByteArray> PCMChunker::flush()
{
    if (m_buffer.isEmpty())
        return std::nullopt;
    return std::exchange(m_buffer, QByteArray());
}

QList<QByteArray> PCMChunker::split(const QByteArray& bytes, qint64 chunkBytes)
{
    PCMChunker chunker(chunkBytes);
    QList<QByteArray> chunks = chunker.append(bytes);
    // Input of 10 bytes with chunks of 4 ends in a chunk of 2; empty input gives an empty list.
    if (auto rest = chunker.flush())
        chunks.append(std::move(*rest));
    return chunks;
}
