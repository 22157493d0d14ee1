/*
 * Makes the program start at login by writing a desktop entry into the autostart folder, and
 * undoes it by deleting that file. The file is the only record: status() looks at the disk on each
 * call. The program's path passes through two layers of escaping before it lands in the entry.
 */
#include "platform/linux/XdgAutostart.h"

#include "core/common/AtomicFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <unistd.h>

XdgAutostart::XdgAutostart(QString entryId, QString executable, QString configHome)
    : m_entryId(std::move(entryId))
    , m_executable(std::move(executable))
    , m_configHome(std::move(configHome))
{}

QString XdgAutostart::entryPath() const
{
    const QString home =
        m_configHome.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            : m_configHome;
    return home + QStringLiteral("/autostart/") + m_entryId + QStringLiteral(".desktop");
}

QString XdgAutostart::execValue(const QString& program)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString argument = program;
    // A single percent sign would start a field code in an Exec line.
    argument.replace(u'%', QStringLiteral("%%"));
    bool quote = false;
    for (QChar c : std::as_const(argument))
        quote = quote || reserved.contains(c);
    // A path without reserved characters stays unquoted.
    if (quote) {
        QString quoted = QStringLiteral("\"");
        for (QChar c : std::as_const(argument)) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        argument = quoted + u'"';
    }
    // The string escapes are undone before the quoting is read, so they are applied last.
    QString value;
    // Example: the path /opt/a$b is quoted to "/opt/a\$b" above, and this loop doubles the
    // backslash, giving "/opt/a\\$b".
    for (QChar c : std::as_const(argument)) {
        switch (c.unicode()) {
        case '\\':
            value += QStringLiteral("\\\\");
            break;
        case '\n':
            value += QStringLiteral("\\n");
            break;
        case '\t':
            value += QStringLiteral("\\t");
            break;
        case '\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
            break;
        }
    }
    return value;
}

QByteArray XdgAutostart::entryText(const QString& program)
{
    // The path is put in by a single arg() call, which does not scan the inserted text, so percent
    // signs in it survive.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Parlora\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execValue(program))
        .toUtf8();
}

LoginItem::Status XdgAutostart::status()
{
    // Only existence counts, not the content; a directory or a dangling link at this path reads as
    // not registered.
    return QFileInfo(entryPath()).isFile() ? Status::enabled : Status::notRegistered;
}

std::optional<QString> XdgAutostart::setRegistered(bool registered)
{
    const QString path = entryPath();
    if (registered) {
        // An executable given to the constructor wins over the running program's own path.
        const QString program =
            m_executable.isEmpty() ? QCoreApplication::applicationFilePath() : m_executable;
        if (program.isEmpty())
            return QStringLiteral("the path of the executable is unknown");
        if (auto error = AtomicFile::write(path, entryText(program)))
            return error->description();
        return std::nullopt;
    }
    // An entry that is already gone counts as success, so unregistering twice is no error.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return std::nullopt;
}
