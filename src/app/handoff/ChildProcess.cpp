#include "app/handoff/ChildProcess.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// Moves a new descriptor above the standard ones and the guard's place (3), so that the
// child's dup2 onto those numbers never meets it (with standard input closed, pipe() hands
// out 0).
int aboveStandard(int fd)
{
    if (fd < 0 || fd > 3)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

// The program is not started directly but by /bin/sh with this fixed script; the program and
// its arguments are the script's positional parameters and never part of its text. The
// script leaves a watcher in the group: a subshell deaf to the signals the group is asked to
// end with, reading the guard socket on descriptor 3, whose other end only this process
// holds. When this process ends before the run is over (a crash, kill -9, a thread that
// never returns here), the read meets end of file and the watcher kills the whole group; a
// line on the socket means the run ended in order and the watcher leaves without a word.
// Then the shell replaces itself with the program, which keeps the pid, the session and the
// group the shell was started with.
constexpr char guardScript[] =
    "( trap '' HUP INT TERM; read -r line <&3 || kill -KILL 0 ) </dev/null >/dev/null 2>&1 &\n"
    "exec \"$@\" 3<&-\n";

// Why the program cannot be started, as posix_spawn would have said; none when it can. The
// shell in front would only answer 126 or 127 for it.
std::optional<int> cannotStart(const QString& program, const QString& workingDirectory)
{
    const QString path = QDir::isAbsolutePath(program) || workingDirectory.isEmpty()
                             ? program
                             : workingDirectory + u'/' + program;
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::stat(name.constData(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EACCES;
    if (::access(name.constData(), X_OK) != 0)
        return errno;
    return std::nullopt;
}

} // namespace

ChildRun runChild(const ChildSpec& spec)
{
    ChildRun run;
    if (spec.cancel && spec.cancel->load()) {
        run.startError = QStringLiteral("cancelled");
        return run;
    }
    if (const std::optional<int> error = cannotStart(spec.program, spec.workingDirectory)) {
        run.startError = QString::fromLocal8Bit(std::strerror(*error));
        return run;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        run.startError = QString::fromLocal8Bit(std::strerror(errno));
        return run;
    }
    Fd readEnd(aboveStandard(pipeFds[0]));
    Fd writeEnd(aboveStandard(pipeFds[1]));
    // A socket rather than a pipe: telling the watcher to leave must not raise SIGPIPE when
    // the group is already gone.
    int guardFds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, guardFds) != 0) {
        run.startError = QString::fromLocal8Bit(std::strerror(errno));
        return run;
    }
    Fd guardChild(aboveStandard(guardFds[0]));
    Fd guard(aboveStandard(guardFds[1]));
    if (readEnd.get() < 0 || writeEnd.get() < 0 || guardChild.get() < 0 || guard.get() < 0) {
        run.startError = QString::fromLocal8Bit(std::strerror(EMFILE));
        return run;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, guardChild.get(), 3);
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
    // A new session is also a new process group, led by the child.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    static const QByteArray shell = QByteArrayLiteral("/bin/sh");
    QByteArray program = QFile::encodeName(spec.program);
    if (!program.contains('/'))
        program.prepend("./"); // as posix_spawn takes it, not looked up on the search path
    CStrings argv;
    argv.add(shell);
    argv.add(QByteArrayLiteral("-c"));
    argv.add(QByteArray(guardScript));
    argv.add(QByteArrayLiteral("ombrix-child"));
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
        ::posix_spawn(&pid, shell.constData(), &actions, &attributes, argv.pointers(),
                      spec.environment ? envp.pointers() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    writeEnd.reset();
    guardChild.reset();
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
    // A run that ended by itself lets what it left in its group go on, as it always could; a
    // run ended at its limit, cancelled or over its cap takes its whole group with it.
    if (!run.timedOut && !run.overflowed)
        ::send(guard.get(), "\n", 1, MSG_NOSIGNAL);
    guard.reset();
    return run;
}
