/*
 * Converts float samples to 16-bit bytes and cuts a byte stream into fixed-size frames. The
 * conversion takes eight samples at a time where SSE2 is available and finishes the rest one by
 * one; both paths must agree on every sample, or the output would depend on its position. The
 * chunker carries an incomplete frame from one append to the next, and flush hands it over at the
 * end of the stream.
 */
#include "core/protocol/PCM.h"

#include <QtEndian>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One sample, in single precision. Truncation plus an exact correction rounds halves away
// from zero without a library call, so the loop below vectorises.
inline qint16 toInt16(float x)
{
    // NaN is the one value unequal to itself; it has to go before the cast to int, which is
    // undefined for it.
    if (x != x)
        x = 0.0f;
    x = x >= 1.0f ? 1.0f : x;
    x = x < -1.0f ? -1.0f : x;
    const float scaled = x * 32767.0f;
    // The cast cuts towards zero: 0.5 scales to 16383.5, whole is 16383, and the fraction of 0.5
    // lifts it to 16384; -0.5 gives -16384.
    int whole = static_cast<int>(scaled);
    const float fraction = scaled - static_cast<float>(whole); // exact: both are close
    whole += (fraction >= 0.5f) - (fraction <= -0.5f);
    return static_cast<qint16>(whole);
}

#if defined(__SSE2__)
// The same steps as toInt16, eight samples at a time (the compiler will not vectorise the
// scalar form: its comparisons may trap). x86 is little-endian, so the packed words are the
// output bytes.
inline void toInt16x8(const float* src, uchar* dst)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 minusOne = _mm_set1_ps(-1.0f);
    const __m128 scale = _mm_set1_ps(32767.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 minusHalf = _mm_set1_ps(-0.5f);
    __m128i words[2];
    for (int k = 0; k < 2; ++k) {
        __m128 x = _mm_loadu_ps(src + 4 * k);
        x = _mm_and_ps(x, _mm_cmpord_ps(x, x)); // NaN → 0
        x = _mm_max_ps(_mm_min_ps(x, one), minusOne);
        const __m128 scaled = _mm_mul_ps(x, scale);
        __m128i whole = _mm_cvttps_epi32(scaled);
        const __m128 fraction = _mm_sub_ps(scaled, _mm_cvtepi32_ps(whole));
        // A true comparison is all ones, that is -1.
        whole = _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(fraction, half)));
        whole = _mm_add_epi32(whole, _mm_castps_si128(_mm_cmple_ps(fraction, minusHalf)));
        words[k] = whole;
    }
    // Packing saturates, but the clamp has already kept each value within ±32767; words[0] fills
    // the low half, which keeps the samples in order.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packs_epi32(words[0], words[1]));
}
#endif

} // namespace

QByteArray PCM::int16LE(std::span<const float> samples)
{
    QByteArray out(static_cast<qsizetype>(samples.size() * 2), Qt::Uninitialized);
    auto* dst = reinterpret_cast<uchar*>(out.data());
    const float* src = samples.data();
    const size_t n = samples.size();
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8)
        toInt16x8(src + i, dst + 2 * i);
#endif
    // Takes what is left: of 20 samples, the last 4 after two rounds of eight, or all 20 without
    // SSE2.
    for (; i < n; ++i) {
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
    // An odd size would split a sample between frames, and a size of zero would keep the loop in
    // append from ending.
    if (chunkBytes <= 0 || chunkBytes % 2 != 0)
        qFatal("PCMChunker: chunk size %lld must be positive and even",
               static_cast<long long>(chunkBytes));
}

QList<QByteArray> PCMChunker::append(const QByteArray& bytes)
{
    QList<QByteArray> chunks;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();

    // Older bytes go first. With 3200-byte chunks and 1000 bytes held, appending 6000 uses 2200 to
    // complete one chunk, cuts another from the rest and keeps 600.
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
    // m_buffer is empty at this point, so the assignment drops no bytes.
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
    if (auto rest = chunker.flush())
        chunks.append(std::move(*rest));
    return chunks;
}
