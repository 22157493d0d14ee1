/*
 * Guards a file on disk against being overwritten before its unreadable content has been set
 * aside. A failed read or a caller's undecodable() tries the move at once and, if that fails,
 * leaves m_asidePending set. write() and remove() look at that flag first and retry the move, so
 * the blockage ends with the first move that succeeds.
 */
#include "app/projects/KeptFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

KeptFile::KeptFile(QString path, const QLoggingCategory& (*log)())
    : m_path(std::move(path))
    , m_log(log)
{}

std::optional<QByteArray> KeptFile::read()
{
    const auto read = AtomicFile::read(m_path, maxFileBytes);
    if (const auto* failure = std::get_if<AtomicFileReadError>(&read)) {
        // A missing file leaves the flag clear, so the first write goes straight through; other
        // read failures take the move-aside path.
        if (failure->kind == AtomicFileReadError::Kind::missing)
            return std::nullopt;
        undecodable(failure->description());
        return std::nullopt;
    }
    return std::get<QByteArray>(read);
}

void KeptFile::undecodable(const QString& reason)
{
    qCWarning(m_log, "읽을 수 없는 파일 %s: %s", qUtf8Printable(m_path), qUtf8Printable(reason));
    m_asidePending = !moveAside();
}

bool KeptFile::moveAside()
{
    const auto moved = AtomicFile::moveAside(m_path);
    if (const auto* failure = std::get_if<AtomicFileError>(&moved)) {
        qCCritical(m_log, "읽을 수 없는 파일을 옮기지 못함: %s",
                   qUtf8Printable(failure->description()));
        return false;
    }
    // An empty optional also counts as success: no new name is logged and writing may go on.
    if (const auto& aside = std::get<std::optional<QString>>(moved))
        qCWarning(m_log, "읽을 수 없는 파일을 옮겨 둠: %s", qUtf8Printable(*aside));
    return true;
}

std::optional<QString> KeptFile::write(const QByteArray& bytes)
{
    if (m_asidePending) {
        if (!moveAside())
            return QStringLiteral("%1: the unreadable file could not be moved aside").arg(m_path);
        // Cleared only after a successful move, so a failed attempt is repeated by the next write
        // or remove.
        m_asidePending = false;
    }
    if (const auto error = AtomicFile::write(m_path, bytes))
        return error->description();
    return std::nullopt;
}

std::optional<QString> KeptFile::remove()
{
    if (m_asidePending) {
        // Moving it aside is removing it from the path, and keeps what it held.
        if (!moveAside())
            return QStringLiteral("%1: the unreadable file could not be moved aside").arg(m_path);
        m_asidePending = false;
        return std::nullopt;
    }
    if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT)
        return QStringLiteral("%1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
    return std::nullopt;
}
