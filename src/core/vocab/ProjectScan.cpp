#include "core/vocab/ProjectScan.h"

#include "core/vocab/ProjectDeps.h"
#include "core/vocab/ProjectTermCollector.h"
#include "core/vocab/ProjectTermExtraction.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One open descriptor, closed when it goes.
class Fd
{
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {}
    ~Fd()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// The walk, depth first, a folder's entries right after it. It opens every folder relative
// to its parent without following a link, so every path it lists lies under the root.
class Walker
{
public:
    using Sink = std::function<void(QString&& path)>;

    Walker(const ProjectScan::IsCancelled& isCancelled, const std::function<bool()>& pastDeadline,
           const Sink& sink)
        : m_isCancelled(isCancelled)
        , m_pastDeadline(pastDeadline)
        , m_sink(sink)
    {}

    void walk(int dirFd, const QString& prefix)
    {
        DIR* dir = ::fdopendir(dirFd);
        if (!dir) {
            ::close(dirFd);
            return;
        }
        while (!m_stopped) {
            const dirent* entry = ::readdir(dir);
            if (!entry) {
                break;
            }
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
                continue;
            }
            if (m_isCancelled && m_isCancelled()) {
                m_stopped = true;
                break;
            }
            if (m_pastDeadline && m_pastDeadline()) {
                m_stopped = true;
                m_deadlineHit = true;
                break;
            }
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    type = DT_REG; // properties unknown: taken as a file
                } else if (S_ISLNK(st.st_mode)) {
                    type = DT_LNK;
                } else if (S_ISDIR(st.st_mode)) {
                    type = DT_DIR;
                } else {
                    type = DT_REG;
                }
            }
            if (type == DT_LNK) {
                continue;
            }
            const QString entryName = QFile::decodeName(name);
            if (type == DT_DIR) {
                if (ProjectScan::skipDirs().contains(entryName)) {
                    continue;
                }
                const int sub =
                    ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0) {
                    walk(sub, prefix + entryName + u'/');
                }
                continue;
            }
            m_sink(QString(prefix + entryName));
        }
        ::closedir(dir);
    }

    bool deadlineHit() const { return m_deadlineHit; }

private:
    const ProjectScan::IsCancelled& m_isCancelled;
    const std::function<bool()>& m_pastDeadline;
    const Sink& m_sink;
    bool m_stopped = false;
    bool m_deadlineHit = false;
};

// Walks the tree, handing every path found to the sink; answers whether the deadline stopped it.
bool walkTree(const QString& root, const ProjectScan::IsCancelled& isCancelled,
              const std::function<bool()>& pastDeadline, const Walker::Sink& sink)
{
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    Walker walker(isCancelled, pastDeadline, sink);
    walker.walk(fd, QString());
    return walker.deadlineHit();
}

// A listed path that stays inside the root as written: relative, not empty, no "..".
bool isSafeRelative(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/')) {
        return false;
    }
    for (QStringView piece : QStringView(path).split(u'/')) {
        if (piece == u"..") {
            return false;
        }
    }
    return true;
}

std::optional<QByteArray> realPath(const QByteArray& path)
{
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved) {
        return std::nullopt;
    }
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

// Reads at most `size` bytes of a regular file opened without following a link.
std::optional<QByteArray> readFile(const QByteArray& path, qint64 size)
{
    Fd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, std::size_t(size - got));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            break; // shorter than it was: take what is there
        }
        got += n;
    }
    bytes.truncate(qsizetype(got));
    return bytes;
}

QString lastComponent(const QString& root)
{
    QStringView view(root);
    while (view.size() > 1 && view.endsWith(u'/')) {
        view.chop(1);
    }
    const qsizetype slash = view.lastIndexOf(u'/');
    return (slash >= 0 && view.size() > 1 ? view.sliced(slash + 1) : view).toString();
}

} // namespace

namespace ProjectScan {

const QSet<QString>& skipDirs()
{
    static const QSet<QString> set = {QStringLiteral("node_modules"), QStringLiteral(".git"),
                                      QStringLiteral(".build"),       QStringLiteral("dist"),
                                      QStringLiteral("build"),        QStringLiteral("vendor"),
                                      QStringLiteral("Pods"),         QStringLiteral("DerivedData"),
                                      QStringLiteral(".venv"),        QStringLiteral("target")};
    return set;
}

bool isSecret(QStringView name)
{
    const QString lower = name.toString().toLower();
    return lower.startsWith(u".env") || lower.startsWith(u"id_") || lower.endsWith(u".pem") ||
           lower.endsWith(u".key") || lower.endsWith(u".p8") || lower.contains(u"credentials") ||
           lower.contains(u"secret");
}

bool wants(QStringView path)
{
    const QList<QStringView> pieces = path.split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        return false;
    }
    const QStringView name = pieces.back();
    if (isSecret(name)) {
        return false;
    }
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        if (skipDirs().contains(pieces[i].toString())) {
            return false;
        }
    }
    return ProjectDeps::isDependencyFile(name) || kind(path).has_value();
}

int priority(QStringView path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (ProjectDeps::isDependencyFile(slash >= 0 ? path.sliced(slash + 1) : path)) {
        return 0;
    }
    return kind(path) == Kind::doc ? 1 : 2;
}

QStringList walk(const QString& root, const IsCancelled& isCancelled)
{
    QStringList paths;
    walkTree(root, isCancelled, {}, [&](QString&& path) { paths.append(std::move(path)); });
    return paths;
}

ProjectScanResult scan(const QString& root, const std::optional<QStringList>& listed,
                       const QList<UserVocabEntry>& excluding, const QSet<QString>& hidden,
                       const IsCommon& isCommon, const ProjectScanLimits& limits,
                       const IsCancelled& isCancelled, const Progress& progress, qsizetype limit,
                       const Clock& clock, const QSet<QString>& kept)
{
    const Clock now = clock ? clock : Clock([] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    });
    const double start = now();
    const std::function<bool()> pastDeadline = [&] { return now() - start > limits.maxSeconds; };

    ProjectScanResult result;
    QList<std::pair<int, QString>> wanted;
    const Walker::Sink want = [&](QString&& path) {
        if (wants(path)) {
            const int rank = priority(path);
            wanted.append({rank, std::move(path)});
        }
    };
    if (listed) {
        for (const QString& path : *listed) {
            if (isSafeRelative(path)) {
                want(QString(path));
            }
        }
    } else {
        // Filtering as the walk goes puts its cost under the deadline the walk checks.
        result.partial = walkTree(root, isCancelled, pastDeadline, want);
    }
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (wanted.size() > limits.maxFiles) {
        wanted.resize(qsizetype(std::max<qint64>(limits.maxFiles, 0)));
        result.partial = true;
    }

    ProjectTermCollector collector(lastComponent(root), kept);
    const QByteArray rootBytes = QFile::encodeName(root);
    const std::optional<QByteArray> realRoot = realPath(rootBytes);
    const QByteArray realPrefix =
        realRoot ? (realRoot->endsWith('/') ? *realRoot : *realRoot + '/') : QByteArray();
    qint64 total = 0;
    for (const auto& [rank, path] : wanted) {
        if (isCancelled && isCancelled()) {
            break;
        }
        if (pastDeadline()) {
            result.partial = true;
            break;
        }
        const QByteArray location = rootBytes + '/' + QFile::encodeName(path);
        struct stat st;
        if (::lstat(location.constData(), &st) != 0 || S_ISLNK(st.st_mode) ||
            !S_ISREG(st.st_mode)) {
            continue;
        }
        if (st.st_size > limits.maxFileBytes) {
            continue;
        }
        // A link on the way (a listed "dirlink/x.md") may lead out of the project.
        const std::optional<QByteArray> real = realPath(location);
        if (!realRoot || !real || !real->startsWith(realPrefix)) {
            continue;
        }
        const qint64 newTotal = total + qint64(st.st_size);
        if (newTotal > limits.maxTotalBytes) {
            result.partial = true;
            break;
        }
        const std::optional<QByteArray> bytes = readFile(*real, qint64(st.st_size));
        if (!bytes) {
            continue;
        }
        ++result.filesRead;
        collector.add(path, QString::fromUtf8(*bytes));
        if (result.filesRead % 100 == 0 && progress) {
            progress(result.filesRead);
        }
        total = newTotal;
    }
    bool cut = false;
    result.terms =
        collector.terms(excluding, hidden, isCommon, limit, isCancelled, pastDeadline, &cut);
    result.partial = result.partial || cut || collector.dropped();
    return result;
}

} // namespace ProjectScan
