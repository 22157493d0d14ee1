#include "core/vocab/ClaudeHistory.h"

#include "core/common/JsonFields.h"
#include "core/vocab/VocabWords.h"

#include <QDir>
#include <QJsonObject>

#include <deque>

namespace {

// The root as the lines are matched against it, and its form with escaped slashes.
struct Root
{
    QString plain;
    QString escaped;
    QByteArray plainUtf8;
    QByteArray escapedUtf8;

    explicit Root(const QString& root)
        : plain(root)
    {
        if (plain.size() > 1 && plain.endsWith(u'/')) {
            plain.chop(1);
        }
        escaped = QString(plain).replace(u'/', QStringLiteral("\\/"));
        plainUtf8 = plain.toUtf8();
        escapedUtf8 = escaped.toUtf8();
    }
};

// The prompt of one line when it belongs to the project and is recent enough.
std::optional<QString> promptOf(const QString& line, const Root& root, double nowSeconds)
{
    if (!line.contains(root.plain) && !line.contains(root.escaped)) {
        return std::nullopt;
    }
    const std::optional<QJsonObject> object = Json::parseObject(line.toUtf8());
    if (!object) {
        return std::nullopt;
    }
    const std::optional<QString> project = Json::read<QString>(object->value(u"project"));
    if (!project || (*project != root.plain && !project->startsWith(root.plain + u'/'))) {
        return std::nullopt;
    }
    const std::optional<QString> display = Json::read<QString>(object->value(u"display"));
    if (!display) {
        return std::nullopt;
    }
    if (const std::optional<double> timestamp = Json::read<double>(object->value(u"timestamp"))) {
        if (nowSeconds - *timestamp / 1000.0 > ClaudeHistory::maxAge) {
            return std::nullopt;
        }
    }
    return ClaudeHistory::promptText(*display);
}

double secondsOf(const QDateTime& now)
{
    return double(now.toMSecsSinceEpoch()) / 1000.0;
}

// Splits bytes into lines at every line break of the decoded text (LF, VT, FF, CR, and the
// UTF-8 forms of NEL, LS and PS), holding at most maxLineBytes of a line: a longer one is
// dropped as it streams past.
class LineReader
{
public:
    template <typename Emit> void feed(const char* data, qsizetype size, Emit&& emit)
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const auto byte = static_cast<unsigned char>(data[i]);
            int breakLength = 0;
            if (byte >= 0x0A && byte <= 0x0D) {
                breakLength = 1;
            } else if (byte == 0x85 && m_last1 == 0xC2) {
                breakLength = 2;
            } else if ((byte == 0xA8 || byte == 0xA9) && m_last1 == 0x80 && m_last2 == 0xE2) {
                breakLength = 3;
            }
            m_last2 = m_last1;
            m_last1 = byte;
            if (breakLength == 0) {
                continue;
            }
            // The break's other bytes are the last ones held (or counted, for a dropped line).
            append(data + start, i - start);
            m_length -= breakLength - 1;
            if (!m_overlong) {
                m_line.chop(breakLength - 1);
                if (!m_line.isEmpty() && m_length <= ClaudeHistory::maxLineBytes) {
                    emit(m_line);
                }
            }
            m_line.clear();
            m_length = 0;
            m_overlong = false;
            m_last1 = m_last2 = 0;
            start = i + 1;
        }
        append(data + start, size - start);
    }

    template <typename Emit> void finish(Emit&& emit)
    {
        if (!m_overlong && !m_line.isEmpty() && m_length <= ClaudeHistory::maxLineBytes) {
            emit(m_line);
        }
        m_line.clear();
    }

private:
    void append(const char* data, qsizetype size)
    {
        m_length += size;
        if (m_overlong) {
            return;
        }
        // The first two bytes of a break may take a line two bytes past the limit until the
        // break is known.
        if (m_length > ClaudeHistory::maxLineBytes + 2) {
            m_overlong = true;
            m_line.clear();
            m_line.squeeze();
            return;
        }
        m_line.append(data, size);
    }

    QByteArray m_line;
    qsizetype m_length = 0;
    bool m_overlong = false;
    unsigned char m_last1 = 0;
    unsigned char m_last2 = 0;
};

} // namespace

namespace ClaudeHistory {

QString filePath(const QString& home)
{
    return QDir(home).filePath(QStringLiteral(".claude/history.jsonl"));
}

std::optional<QString> promptText(const QString& display)
{
    QString text = display.trimmed();
    if (text.startsWith(u'/')) {
        qsizetype space = 0;
        while (space < text.size() && !text[space].isSpace()) {
            ++space;
        }
        text = text.sliced(space).trimmed();
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

QStringList prompts(const QStringList& lines, const QString& root, const QDateTime& now)
{
    const Root matcher(root);
    const double nowSeconds = secondsOf(now);
    QStringList result;
    for (qsizetype i = lines.size() - 1; i >= 0 && result.size() < maxPrompts; --i) {
        if (std::optional<QString> prompt = promptOf(lines[i], matcher, nowSeconds)) {
            result.append(std::move(*prompt));
        }
    }
    return result;
}

QStringList readPrompts(QIODevice& file, const QString& root, const QDateTime& now)
{
    const Root matcher(root);
    const double nowSeconds = secondsOf(now);
    // The file is read from the start; only the newest maxPrompts taken stay.
    std::deque<QString> taken;
    auto line = [&](const QByteArray& bytes) {
        // Most lines belong to other projects: the byte test spares decoding them.
        if (!bytes.contains(matcher.plainUtf8) && !bytes.contains(matcher.escapedUtf8)) {
            return;
        }
        if (std::optional<QString> prompt =
                promptOf(QString::fromUtf8(bytes), matcher, nowSeconds)) {
            taken.push_back(std::move(*prompt));
            if (qsizetype(taken.size()) > maxPrompts) {
                taken.pop_front();
            }
        }
    };
    LineReader reader;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    while (true) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n <= 0) {
            break;
        }
        reader.feed(chunk.constData(), qsizetype(n), line);
    }
    reader.finish(line);
    return QStringList(taken.rbegin(), taken.rend());
}

WordCounts wordCounts(const QStringList& prompts)
{
    WordCounts counts;
    for (const QString& prompt : prompts) {
        for (const QString& word : VocabWords::words(prompt)) {
            ++counts[word.toLower()];
        }
    }
    return counts;
}

} // namespace ClaudeHistory
