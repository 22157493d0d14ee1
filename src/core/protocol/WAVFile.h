#pragma once
// RIFF/WAVE files of uncompressed PCM. The reader is tolerant (it ignores the RIFF size,
// unknown chunks and format bytes beyond the first 16) and bounded by the file's length, so
// a damaged file is an error, never a crash; the writer always produces the canonical
// 44-byte 16-bit PCM header.
#include <QByteArray>
#include <QString>

#include <variant>

struct WAVFile
{
    qint64 sampleRate = 0;    // per channel, from the format chunk
    qint64 channels = 0;      // interleaved
    qint64 bitsPerSample = 0; // as stated, not checked
    QByteArray pcm;           // the data chunk exactly as stored

    bool operator==(const WAVFile&) const = default;

    // 16000 Hz, mono, 16-bit: the gateway's stream format.
    bool isProtocolFormat() const;
    // pcm bytes over the byte rate (sampleRate × channels × bitsPerSample / 8, at least 1).
    double durationSeconds() const;

    struct ReadError
    {
        enum class Kind {
            missingChunk,      // detail: "fmt" or "data"
            unsupportedFormat, // detail: "format " and the format tag in decimal
            notRIFF,
        };
        Kind kind = Kind::notRIFF;
        QString detail;

        static ReadError missingChunk(const QString& name) { return {Kind::missingChunk, name}; }
        static ReadError unsupportedFormat(const QString& detail)
        {
            return {Kind::unsupportedFormat, detail};
        }
        static ReadError notRIFF() { return {Kind::notRIFF, {}}; }
        // Printed by the file test and used as failure details, so fixed Korean texts.
        QString description() const;
        bool operator==(const ReadError&) const = default;
    };

    // The file could not be read at all (missing, unreadable); the system's own message.
    struct FileError
    {
        QString message;
        QString description() const { return message; }
        bool operator==(const FileError&) const = default;
    };

    // Parses a whole file held in memory.
    static std::variant<WAVFile, ReadError> parse(const QByteArray& bytes);
    // Reads the file at path and parses it.
    static std::variant<WAVFile, ReadError, FileError> read(const QString& path);

    // The complete file for raw 16-bit PCM: header, data and a pad byte when the data length
    // is odd. The block alignment of the data is not checked. Preconditions, whose breach
    // stops the process: 0 ≤ channels ≤ 32767, 0 ≤ sampleRate ≤ 4294967295, sampleRate ×
    // channels ≤ 2147483647, and data length plus pad ≤ 4294967259.
    static QByteArray make(const QByteArray& pcm, qint64 sampleRate, qint64 channels);
};
