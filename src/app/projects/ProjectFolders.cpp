#include "app/projects/ProjectFolders.h"

#include "app/projects/ProjectScanner.h"
#include "core/common/HomeFolder.h"
#include "core/vocab/ProjectVocab.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <unistd.h>

ProjectFolders::Config ProjectFolders::Config::system()
{
    Config config;
    config.home = HomeFolder::resolved();
    config.plexoPaths = {config.home + QStringLiteral("/.local/bin/plexo"),
                         QStringLiteral("/usr/local/bin/plexo"), QStringLiteral("/usr/bin/plexo"),
                         config.home + QStringLiteral("/.cargo/bin/plexo")};
    return config;
}

ProjectFolders::ProjectFolders(Config config)
    : m_config(std::move(config))
{}

std::optional<QString> ProjectFolders::findFolder(qint64 pid, bool terminal) const
{
    // An application whose window names no process has no folder: below pid 0 lies every
    // process of the system.
    if (pid <= 0)
        return std::nullopt;
    std::optional<QString> folder;
    if (terminal) {
        folder = plexoCwd();
        if (!folder)
            folder = shellCwd(pid);
    } else {
        folder = documentFolder(pid);
    }
    if (!folder)
        return std::nullopt;
    // The multiplexer and a document may name the folder through a symbolic link (the
    // shell's logical path): the rules compare resolved paths.
    folder = HomeFolder::resolved(*folder);
    // A too-broad answer of the multiplexer ends the lookup: the shell is not asked.
    if (ProjectVocab::isTooBroad(*folder, m_config.home))
        return std::nullopt;
    return folder;
}

std::optional<QString> ProjectFolders::plexoCwd() const
{
    for (const QString& path : m_config.plexoPaths) {
        const QFileInfo info(path);
        if (!info.isFile() || !info.isExecutable())
            continue;
        const auto out = ProjectScanner::output(
            ProjectScanner::run(path, {QStringLiteral("api"), QStringLiteral("snapshot")},
                                m_config.plexoLimit, std::chrono::milliseconds(500)));
        if (!out)
            return std::nullopt;
        return ProjectVocab::focusedPaneCwd(*out);
    }
    return std::nullopt;
}

namespace {

// The parent and the start time (clock ticks after boot) of a process, from its stat line:
// the command name in parentheses may hold anything, so fields count from the last ')'.
std::optional<ProjectVocab::Proc> readStat(const QString& procRoot, qint32 pid)
{
    QFile file(procRoot + u'/' + QString::number(pid) + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // After ")": state(3) ppid(4) ... starttime(22), so ppid is the 2nd field and starttime
    // the 20th.
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    bool okParent = false, okStart = false;
    const qint32 ppid = fields[1].toInt(&okParent);
    const qulonglong ticks = fields[19].toULongLong(&okStart);
    if (!okParent || !okStart)
        return std::nullopt;
    static const double perSecond = double(::sysconf(_SC_CLK_TCK));
    return ProjectVocab::Proc{pid, ppid, double(ticks) / perSecond};
}

} // namespace

std::optional<QString> ProjectFolders::shellCwd(qint64 appPid) const
{
    QList<ProjectVocab::Proc> procs;
    const QStringList entries =
        QDir(m_config.procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    procs.reserve(entries.size());
    for (const QString& entry : entries) {
        bool ok = false;
        const qint32 pid = entry.toInt(&ok);
        if (!ok || pid <= 0)
            continue;
        if (auto proc = readStat(m_config.procRoot, pid))
            procs.append(*proc);
    }
    for (const qint32 pid : ProjectVocab::descendants(qint32(appPid), procs)) {
        const QString cwd =
            QFileInfo(m_config.procRoot + u'/' + QString::number(pid) + QStringLiteral("/cwd"))
                .symLinkTarget();
        if (cwd.startsWith(u'/') && !ProjectVocab::isTooBroad(cwd, m_config.home))
            return cwd;
    }
    return std::nullopt;
}

std::optional<QString> ProjectFolders::documentFolder(qint64 pid) const
{
    Accessibility* ax = m_config.accessibility;
    if (!ax || pid <= 0)
        return std::nullopt;
    const QDeadlineTimer deadline(m_config.documentLimit);
    if (!ax->isTrusted(deadline))
        return std::nullopt;
    const auto url = ax->focusedDocument(qint32(pid), deadline);
    if (!url)
        return std::nullopt;
    return folderOfDocument(*url);
}

std::optional<QString> ProjectFolders::folderOfDocument(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || !parsed.isLocalFile())
        return std::nullopt;
    const QString path = QDir::cleanPath(parsed.toLocalFile());
    const QFileInfo info(path);
    if (!path.startsWith(u'/') || !info.exists())
        return std::nullopt;
    // A leading dot makes a hidden name, not an extension.
    if (info.isDir() && info.fileName().lastIndexOf(u'.') <= 0)
        return path;
    return info.absolutePath();
}
