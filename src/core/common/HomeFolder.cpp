/*
 * Resolves a home path's links with canonicalFilePath, whose empty answer for a missing path
 * selects the cleaned text.
 */
#include "core/common/HomeFolder.h"

#include <QDir>
#include <QFileInfo>

namespace HomeFolder {

QString resolved(const QString& home)
{
    const QString real = QFileInfo(home).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(home) : real;
}

QString resolved()
{
    return resolved(QDir::homePath());
}

} // namespace HomeFolder
