#pragma once
// The audio the gateway takes: headerless 16 kHz mono signed 16-bit little-endian PCM, sent
// in 100 ms frames, and the two operations that produce it.
#include <QByteArray>
#include <QList>

#include <optional>
#include <span>

namespace PCM {

inline constexpr qint64 sampleRate = 16000;
inline constexpr qint64 chunkBytes = 3200; // 1600 samples, 100 ms

// Two bytes per sample, low byte first. NaN becomes 0; samples are clamped to -1 … 1 and
// scaled by 32767, rounding halves away from zero, so -32768 never appears.
QByteArray int16LE(std::span<const float> samples);
QByteArray int16LE(const QList<float>& samples);

} // namespace PCM

// Cuts a byte stream into frames of a fixed size. Each owner keeps its own remainder; the
// chunks returned so far plus the remainder are always exactly the bytes appended, in order.
class PCMChunker
{
public:
    // The size must be positive and even; anything else is a caller's bug and stops the
    // process.
    explicit PCMChunker(qint64 chunkBytes);

    qint64 chunkBytes() const { return m_chunkBytes; }

    // The complete chunks that became available, in stream order; possibly none.
    QList<QByteArray> append(const QByteArray& bytes);
    // The buffered remainder, or nothing when it is empty; the remainder is empty afterwards.
    std::optional<QByteArray> flush();

    // Every chunk of a whole buffer, the last one possibly shorter; none for no bytes.
    static QList<QByteArray> split(const QByteArray& bytes, qint64 chunkBytes);

private:
    qint64 m_chunkBytes;
    QByteArray m_buffer; // always shorter than m_chunkBytes between calls
};
