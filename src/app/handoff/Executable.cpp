#include "app/handoff/Executable.h"

#include <QFileInfo>

namespace Executable {

namespace {

// A program replaced on disk while it runs (an upgrade) reads "<path> (deleted)"; the path
// is where the new one is.
QString target(const QString& link)
{
    QString path = QFileInfo(link).symLinkTarget();
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    return path;
}

} // namespace

QString own()
{
    return target(QStringLiteral("/proc/self/exe"));
}

QString ofProcess(quint32 pid)
{
    return target(QStringLiteral("/proc/%1/exe").arg(pid));
}

} // namespace Executable
