#pragma once
// Which program a process runs, from the kernel's own record (/proc/<pid>/exe): this program,
// which the agent's approval server and helper script run, and the program of a process that
// asks for an approval. Empty when it cannot be read.
#include <QString>

namespace Executable {

QString own();
QString ofProcess(quint32 pid);

} // namespace Executable
