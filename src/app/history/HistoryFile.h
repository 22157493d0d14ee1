#pragma once
// history.json, where the insertion history is kept between runs while the user keeps
// history: read at launch, written after every change, removed when history is not kept. A
// file that cannot be read is the user's only copy of older rows, so it is moved aside before
// anything is written over it; the newest three such copies are kept, and every one goes when
// the history is cleared or no longer kept, since they hold dictated text too.
#include "core/common/AtomicFile.h"
#include "core/history/InsertionHistory.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <optional>

class HistoryFile
{
public:
    // Twenty rows are a few kilobytes; a history file far beyond that is not ours.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
    // Copies of unreadable files kept beside the file, the newest first.
    static constexpr int keptCopies = 3;

    // $XDG_DATA_HOME/dev.ombrix.mac/history.json (~/.local/share when XDG_DATA_HOME is unset
    // or not absolute). Other files of the application go in the same folder.
    static QString fileURL();

    // The atomic writer for the application's JSON files (folder 0700, file 0600, written to
    // "." + name + ".tmp" beside the target, synced, renamed over it, folder synced).
    // Nothing means success.
    static std::optional<AtomicFileError> write(const QByteArray& data, const QString& url);
    static std::optional<AtomicFileError> write(const QJsonDocument& document, const QString& url);

    explicit HistoryFile(QString path = fileURL());

    const QString& path() const { return m_path; }

    // The rows of the file when history is kept; not kept, an empty history, and the file
    // goes with every copy kept aside (a link is removed, not followed). A file that cannot be
    // read (not JSON, wrong members, too large, a link, not a regular file) starts the history
    // empty and is moved aside.
    InsertionHistory load(bool keep);
    // Writes the rows kept, or removes the file when history is not kept. A failure is logged
    // and the rows stay in memory for the next save.
    void save(const InsertionHistory& history);
    // Saves the history just cleared and removes every copy kept aside, and an unreadable
    // file still waiting to be moved aside: the user asked for the old rows to go.
    void clear(const InsertionHistory& history);

private:
    bool moveAsideUnreadable();
    // The copies of unreadable files beside the file, the newest first.
    QStringList copies() const;
    void removeCopies(qsizetype keep);

    QString m_path;
    // Something unusable stands at the path and could not be moved aside yet: nothing is
    // written over it.
    bool m_unreadablePending = false;
};
