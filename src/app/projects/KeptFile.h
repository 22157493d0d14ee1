#pragma once
// One of the application's own JSON files that the user cannot easily rebuild (the project
// vocabularies, the dictation word samples): read once at launch, then replaced whole by
// the atomic writer. A file that is there but cannot be decoded is the user's only copy of
// what it held, so it is moved aside ("<name>.corrupt-<time>", 0600) and logged before
// anything is written over it; while that fails, nothing is.
#include "core/common/AtomicFile.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <optional>

class KeptFile
{
public:
    // Far beyond what either file holds; anything larger is not ours.
    static constexpr qint64 maxFileBytes = 16 * 1024 * 1024;

    KeptFile(QString path, const QLoggingCategory& (*log)());

    const QString& path() const { return m_path; }

    // The file's bytes; none when there is no file. A file that cannot be read at all (too
    // large, a link, not a regular file, no permission) is treated as undecodable.
    std::optional<QByteArray> read();
    // The bytes read were no usable content: keeps the file aside.
    void undecodable(const QString& reason);

    // Replaces the file; a failure, or an unreadable file still in the way, is the text of
    // the error.
    std::optional<QString> write(const QByteArray& bytes);
    // Removes the file (a link is removed, not followed); a missing file is no error.
    std::optional<QString> remove();

private:
    bool moveAside();

    QString m_path;
    const QLoggingCategory& (*m_log)();
    bool m_asidePending = false;
};
