#include "app/handoff/ChildProcess.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Owns one file descriptor.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// NUL-terminated strings for exec, kept alive for the call.
class CStrings
{
public:
    void add(const QByteArray& s) { m_storage.push_back(s); }
    char** pointers()
    {
        m_pointers.clear();
        for (QByteArray& s : m_storage)
            m_pointers.push_back(s.data());
        m_pointers.push_back(nullptr);
        return m_pointers.data();
    }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char*> m_pointers;
};

void signalGroup(pid_t pid, int signal)
{
    // The child leads its own group; its descendants stay in it unless they leave on purpose.
    if (::kill(-pid, signal) != 0)
        ::kill(pid, signal);
}

} // namespace

ChildRun runChild(const ChildSpec& spec)
{
    ChildRun run;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        run.startError = QString::fromLocal8Bit(std::strerror(errno));
        return run;
    }
    Fd readEnd(pipeFds[0]);
    Fd writeEnd(pipeFds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray cwd = QFile::encodeName(spec.workingDirectory);
    if (!spec.workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.constData());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                              POSIX_SPAWN_SETSIGMASK);

    const QByteArray program = QFile::encodeName(spec.program);
    CStrings argv;
    argv.add(program);
    for (const QString& argument : spec.arguments)
        argv.add(argument.toUtf8());
    CStrings envp;
    if (spec.environment) {
        for (auto it = spec.environment->begin(); it != spec.environment->end(); ++it)
            envp.add((it.key() + u'=' + it.value()).toUtf8());
    }

    pid_t pid = -1;
    const int spawnError =
        ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv.pointers(),
                      spec.environment ? envp.pointers() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    writeEnd.reset();
    if (spawnError != 0) {
        run.startError = QString::fromLocal8Bit(std::strerror(spawnError));
        return run;
    }
    run.started = true;

    const Clock::time_point start = Clock::now();
    const bool limited = spec.limit.count() > 0;
    std::optional<Clock::time_point> killAt;
    bool killed = false;
    // Moves along the limit's steps; answers when to look again (none: no deadline is left).
    const auto deadlines = [&](Clock::time_point now) -> std::optional<Clock::time_point> {
        if (killed)
            return std::nullopt;
        if (killAt && now >= *killAt) {
            signalGroup(pid, SIGKILL);
            killed = true;
            return std::nullopt;
        }
        const bool cancelled = spec.cancel && spec.cancel->load();
        if (!killAt && ((limited && now >= start + spec.limit) || cancelled)) {
            run.timedOut = true;
            signalGroup(pid, SIGTERM);
            killAt = now + spec.grace;
        }
        if (killAt)
            return *killAt;
        // A run that can be cancelled looks at its flag at least every 100 ms.
        const auto soon = now + std::chrono::milliseconds(100);
        if (limited)
            return spec.cancel ? std::min(start + spec.limit, soon) : start + spec.limit;
        return spec.cancel ? std::optional(soon) : std::nullopt;
    };

    char buffer[65536];
    while (!killed) {
        const Clock::time_point now = Clock::now();
        const auto next = deadlines(now);
        if (killed)
            break; // a descendant may still hold the pipe: stop reading here
        const int waitMs =
            next ? static_cast<int>(
                       std::chrono::ceil<std::chrono::milliseconds>(*next - now).count())
                 : -1;
        pollfd entry{readEnd.get(), POLLIN, 0};
        const int ready = ::poll(&entry, 1, waitMs);
        if (ready <= 0)
            continue; // interrupted, or a deadline came
        const ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break; // the end of the output
        if (run.output.size() + n > spec.outputCap) {
            run.overflowed = true;
            signalGroup(pid, SIGKILL);
            killed = true;
            break;
        }
        run.output.append(buffer, n);
    }
    readEnd.reset();

    // The output has ended; the program may still run (it closed its standard output), so the
    // wait keeps to the same deadlines.
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, killed ? 0 : WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            break;
        if (done == 0) {
            const Clock::time_point now = Clock::now();
            const auto next = deadlines(now);
            if (!killed) {
                const auto pause = std::chrono::milliseconds(10);
                const auto left =
                    next ? std::chrono::ceil<std::chrono::milliseconds>(*next - now) : pause;
                ::usleep(static_cast<useconds_t>(
                             std::clamp(left, std::chrono::milliseconds(1), pause).count()) *
                         1000);
            }
        }
    }
    if (WIFEXITED(status)) {
        run.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signalled = true;
        run.exitStatus = WTERMSIG(status);
    }
    return run;
}
