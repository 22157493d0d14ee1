#include "platform/linux/XdgOpen.h"

#include "core/common/Log.h"

#include <QThread>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace std::chrono_literals;

bool XdgOpen::open(const QUrl& link)
{
    // xdg-open without a desktop environment runs the scheme handler in the foreground and
    // answers when it ends; when the handler starts the application itself, that is never.
    // A handler still running after a while has taken the link and is left to run.
    const QByteArray url = link.toString(QUrl::FullyEncoded).toUtf8();
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(url.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A session of its own for xdg-open and the handler or browser it starts: they belong to
    // the user, not to the agent that ran this tool, whose group ends with the hand-off.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, program, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0) {
        qCWarning(logApp) << "xdg-open을 시작하지 못했습니다:" << strerror(started);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR)
            return false;
        QThread::msleep(20);
    }
    return true;
}
