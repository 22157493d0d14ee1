#pragma once
// The user's home folder as the kernel names it. The folder rules compare paths as text, and
// the paths they are given come resolved (a process's working folder from /proc, a link's
// folder, git's top level): a home reached through a symbolic link ($HOME=/home/dev leading
// to /data/dev, common on managed machines) must be compared in its resolved form too.
#include <QString>

namespace HomeFolder {

// `home` with every symbolic link resolved; `home` itself, cleaned, when it does not exist.
QString resolved(const QString& home);
// This process's home folder ($HOME), resolved.
QString resolved();

} // namespace HomeFolder
