/*
 * Keeps the insertion history in one JSON file and deals with a file that cannot be used. Loading
 * either yields rows or moves the bad file aside under a ".corrupt-" name; if that move fails,
 * m_unreadablePending stays set, and saving retries the move before it writes anything. Clearing
 * drops the pending file and the copies first, then goes through the same save. Loading has to
 * come before saving, since only loading finds out whether the file at the path is unreadable.
 */
#include "app/history/HistoryFile.h"

#include "core/common/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Bytes that decode to the empty list because they hold no rows, not because they are bad.
bool isEmptyArray(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // True for "[]"; false for zero bytes, which do not parse, for "{}", which is no array, and
    // for "[1]", which is not empty.
    return error.error == QJsonParseError::NoError && document.isArray() &&
           document.array().isEmpty();
}

} // namespace

QString HistoryFile::fileURL()
{
    // Worked out once per process: a later change of XDG_DATA_HOME has no effect.
    static const QString url = [] {
        QString base = qEnvironmentVariable("XDG_DATA_HOME");
        if (base.isEmpty() || !QDir::isAbsolutePath(base))
            base = QDir::homePath() + QLatin1String("/.local/share");
        return base + QLatin1String("/dev.ombrix.mac/history.json");
    }();
    return url;
}

std::optional<AtomicFileError> HistoryFile::write(const QByteArray& data, const QString& url)
{
    return AtomicFile::write(url, data);
}

std::optional<AtomicFileError> HistoryFile::write(const QJsonDocument& document, const QString& url)
{
    return AtomicFile::write(url, document.toJson(QJsonDocument::Compact));
}

HistoryFile::HistoryFile(QString path)
    : m_path(std::move(path))
{}

InsertionHistory HistoryFile::load(bool keep)
{
    if (!keep) {
        // Not kept: whatever a previous run left goes now.
        ::unlink(QFile::encodeName(m_path).constData());
        removeCopies(0);
        m_unreadablePending = false;
        return InsertionHistory(false, {});
    }

    const auto read = AtomicFile::read(m_path, maxFileBytes);
    if (const auto* failure = std::get_if<AtomicFileReadError>(&read)) {
        // No file is the ordinary first start: there is nothing to move aside, so the pending flag
        // stays false.
        if (failure->kind == AtomicFileReadError::Kind::missing)
            return InsertionHistory(true, {});
        qCWarning(logHistory, "기록 파일을 읽을 수 없어 빈 기록으로 시작: %s",
                  qUtf8Printable(failure->description()));
    } else {
        const QByteArray& bytes = std::get<QByteArray>(read);
        QList<HistoryEntry> rows = InsertionHistory::entries(bytes);
        // An empty list from entries() can mean no rows or unusable bytes, so the bytes are parsed
        // again to tell the two apart. Without this a valid "[]" would be moved aside as damaged.
        if (!rows.isEmpty() || isEmptyArray(bytes))
            return InsertionHistory(true, std::move(rows));
        qCWarning(logHistory, "기록 파일이 손상되어 빈 기록으로 시작: %s", qUtf8Printable(m_path));
    }
    m_unreadablePending = !moveAsideUnreadable();
    return InsertionHistory(true, {});
}

bool HistoryFile::moveAsideUnreadable()
{
    const auto moved = AtomicFile::moveAside(m_path);
    if (const auto* failure = std::get_if<AtomicFileError>(&moved)) {
        qCCritical(logHistory, "읽을 수 없는 기록 파일을 옮기지 못함: %s",
                   qUtf8Printable(failure->description()));
        return false;
    }
    // A success may carry no path; then nothing is logged, and it still counts as moved.
    if (const auto& aside = std::get<std::optional<QString>>(moved))
        qCWarning(logHistory, "읽을 수 없는 기록 파일을 옮겨 둠: %s", qUtf8Printable(*aside));
    // Trimmed after the move, so the new copy counts too: with three copies already there, the
    // oldest of the four goes.
    removeCopies(keptCopies);
    return true;
}

QStringList HistoryFile::copies() const
{
    const QFileInfo file(m_path);
    const QString prefix = file.fileName() + QLatin1String(".corrupt-");
    QStringList names = QDir(file.path())
                            .entryList({prefix + u'*'}, QDir::Files | QDir::System | QDir::Hidden |
                                                            QDir::NoDotAndDotDot);
    // By the time each was moved aside (a rename changes a file's status time): a name can
    // be taken again once an older copy went, so names do not tell the order.
    for (QString& name : names)
        name = file.path() + u'/' + name;
    // lstat reads the time of a link itself, not of its target. A copy whose status cannot be read
    // gets time zero, sorts last and is the first to be removed.
    const auto movedAt = [](const QString& path) {
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return std::pair<qint64, qint64>(0, 0);
        return std::pair<qint64, qint64>(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    };
    std::vector<std::pair<std::pair<qint64, qint64>, QString>> dated;
    for (const QString& path : names)
        dated.emplace_back(movedAt(path), path);
    // Descending by seconds, then nanoseconds, then path: (100, 5) comes before (100, 2), and that
    // before (99, 9).
    std::sort(dated.begin(), dated.end(), std::greater<>());
    names.clear();
    for (const auto& [at, path] : dated)
        names << path;
    return names;
}
void HistoryFile::removeCopies(qsizetype keep)
{
    const QStringList all = copies();
    // The list runs newest first, so the first `keep` entries are skipped: with five copies and
    // keep 3, indexes 3 and 4 go; with keep 0, all of them.
    for (qsizetype i = keep; i < all.size(); ++i) {
        // unlink: a link is removed, not followed.
        if (::unlink(QFile::encodeName(all[i]).constData()) != 0 && errno != ENOENT)
            qCWarning(logHistory, "옮겨 둔 기록 파일을 지우지 못함: %s: %s", qUtf8Printable(all[i]),
                      std::strerror(errno));
    }
}

void HistoryFile::clear(const InsertionHistory& history)
{
    if (m_unreadablePending) {
        // Not readable and never moved aside: the rows in it are the ones to be cleared.
        if (::unlink(QFile::encodeName(m_path).constData()) == 0 || errno == ENOENT)
            m_unreadablePending = false;
    }
    removeCopies(0);
    save(history);
}

void HistoryFile::save(const InsertionHistory& history)
{
    const std::optional<QByteArray> data = history.fileData();
    // With no data there is nothing to write over the unreadable file, so it is not moved aside
    // but removed further down.
    if (m_unreadablePending && data) {
        // The unreadable file is the user's only copy of older rows: never write over it.
        if (!moveAsideUnreadable()) {
            qCCritical(logHistory, "기록 저장 실패: %s",
                       "the unreadable history file could not be moved aside");
            // The flag stays set, so the next save tries the move again.
            return;
        }
        m_unreadablePending = false;
    }
    if (data) {
        if (const auto error = write(*data, m_path))
            qCCritical(logHistory, "기록 저장 실패: %s", qUtf8Printable(error->description()));
        return;
    }
    removeCopies(0);
    const QByteArray encoded = QFile::encodeName(m_path);
    if (::unlink(encoded.constData()) != 0 && errno != ENOENT) {
        qCCritical(logHistory, "기록 저장 실패: %s: %s", qUtf8Printable(m_path),
                   std::strerror(errno));
        return;
    }
    // Nothing stands at the path any more, so a later save may write there directly.
    m_unreadablePending = false;
}
