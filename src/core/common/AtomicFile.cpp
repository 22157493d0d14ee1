/*
 * Writes, reads and sets aside whole files with POSIX calls. Both write and replaceKeepingOld run
 * writeReplacing, which goes from folders to temporary file, sync, close, optional second link,
 * rename and folder sync, and stops at the first of these that fails. A failure between creating
 * the temporary file and renaming it removes that file again. Many of the calls go through one
 * process-wide table that tests can swap; lstat, fstat, readlink and the reading itself are made
 * directly. Errors carry errno, so the order of calls around a failure matters throughout.
 */
#include "core/common/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString AtomicFileError::description() const
{
    const char* what = "";
    switch (step) {
    case Step::createFolder:
        what = "create folder";
        break;
    case Step::createTemporary:
        what = "create temporary file";
        break;
    case Step::write:
        what = "write";
        break;
    case Step::sync:
        what = "sync";
        break;
    case Step::rename:
        what = "rename";
        break;
    case Step::syncFolder:
        what = "sync folder";
        break;
    case Step::read:
        what = "read";
        break;
    case Step::lock:
        what = "lock folder";
        break;
    case Step::keepAside:
        what = "keep aside";
        break;
    }
    // The three texts are put in by one arg call, so a path that itself contains "%3" is not
    // filled in again. A rename refused with EACCES on /a/b reads "rename /a/b: Permission denied"
    // in an English locale.
    return QStringLiteral("%1 %2: %3")
        .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(errorNumber)));
}

QString AtomicFileReadError::description() const
{
    switch (kind) {
    case Kind::missing:
        return QStringLiteral("%1: no such file").arg(path);
    case Kind::notRegular:
        return QStringLiteral("%1: not a regular file").arg(path);
    case Kind::tooLarge:
        return QStringLiteral("%1: too large").arg(path);
    // This kind alone goes on to the errno text below: notRegular and tooLarge can carry
    // errorNumber 0, which strerror would describe as a success.
    case Kind::unreadable:
        break;
    }
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errorNumber)));
}

namespace AtomicFile {

Syscalls Syscalls::system()
{
    Syscalls s;
    s.mkdir = [](const char* p, mode_t m) { return ::mkdir(p, m); };
    // open is variadic, so the lambda pins it to three arguments; the mode has no effect unless
    // the flags create a file.
    s.open = [](const char* p, int flags, mode_t m) { return ::open(p, flags, m); };
    s.write = [](int fd, const void* b, size_t n) { return ::write(fd, b, n); };
    s.fsync = [](int fd) { return ::fsync(fd); };
    s.close = [](int fd) { return ::close(fd); };
    s.rename = [](const char* a, const char* b) { return ::rename(a, b); };
    s.unlink = [](const char* p) { return ::unlink(p); };
    s.renameNoReplace = [](const char* a, const char* b) {
        // The kernel checks for the target and renames in one step, so no other process can put a
        // file there in between.
        return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_NOREPLACE);
    };
    // linkat without AT_SYMLINK_FOLLOW: a link at the source is linked as it is.
    s.link = [](const char* a, const char* b) { return ::linkat(AT_FDCWD, a, AT_FDCWD, b, 0); };
    s.flock = [](int fd, int op) { return ::flock(fd, op); };
    s.fchmod = [](int fd, mode_t m) { return ::fchmod(fd, m); };
    return s;
}

Syscalls& syscalls()
{
    // Filled on first use. Callers share this one table by reference, so a replacement also
    // reaches code that already holds the reference.
    static Syscalls table = Syscalls::system();
    return table;
}

ScopedSyscalls::ScopedSyscalls(Syscalls replacement)
    : m_saved(syscalls())
{
    // The previous table was copied into m_saved beforehand, so nested replacements unwind
    // correctly when they end in reverse order.
    syscalls() = std::move(replacement);
}

ScopedSyscalls::~ScopedSyscalls()
{
    syscalls() = std::move(m_saved);
}

namespace {

AtomicFileError failure(AtomicFileError::Step step, const QString& path)
{
    // Takes errno as it stands on entry, so come here before another system call can overwrite it.
    return AtomicFileError{step, errno, path};
}

// Tries the deepest folder first and climbs only when a parent is missing. With just /a present,
// /a/b/c fails with ENOENT, the inner call makes /a/b, and /a/b/c is then tried again. An empty
// name counts as done.
std::optional<AtomicFileError> makeFoldersAt(const QByteArray& folder)
{
    Syscalls& sys = syscalls();
    if (folder.isEmpty() || sys.mkdir(folder.constData(), 0700) == 0 || errno == EEXIST) {
        return std::nullopt;
    }
    if (errno != ENOENT) {
        return failure(AtomicFileError::Step::createFolder, QFile::decodeName(folder));
    }
    const int slash = folder.lastIndexOf('/');
    // Ends the climb: "name" has no slash (-1) and "/name" has it at 0, so neither has a parent
    // left to make.
    if (slash <= 0) {
        return failure(AtomicFileError::Step::createFolder, QFile::decodeName(folder));
    }
    if (auto error = makeFoldersAt(folder.left(slash))) {
        return error;
    }
    // EEXIST is accepted here too, since another process may have made the folder after the first
    // try.
    if (sys.mkdir(folder.constData(), 0700) == 0 || errno == EEXIST) {
        return std::nullopt;
    }
    return failure(AtomicFileError::Step::createFolder, QFile::decodeName(folder));
}

// Gives a descriptor, or a negative number with errno from the last open. O_EXCL guarantees the
// file is a new one, and mode 0600 holds from its creation, so the bytes are never readable by
// others in between. There is one retry only.
int openTemporary(const QByteArray& tmp)
{
    Syscalls& sys = syscalls();
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = sys.open(tmp.constData(), flags, 0600);
    if (fd < 0 && errno == EEXIST) {
        // Left behind by a writer that died before its rename; nobody else writes this path.
        sys.unlink(tmp.constData());
        fd = sys.open(tmp.constData(), flags, 0600);
    }
    return fd;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    Syscalls& sys = syscalls();
    const char* data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        // write may take fewer bytes than offered: if 4 of 10 are taken, the next round offers the
        // remaining 6. After EINTR nothing was taken and the same bytes are offered again.
        const ssize_t n = sys.write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            // A write of 0 bytes sets no errno, and repeating it could loop forever; EIO gives the
            // caller an error to report.
            errno = EIO;
            return false;
        }
        data += n;
        left -= size_t(n);
    }
    return true;
}

} // namespace

std::optional<AtomicFileError> makeFolders(const QString& folder)
{
    QByteArray encoded = QFile::encodeName(folder);
    // With a slash left at the end, makeFoldersAt would take "/a/b" for the parent of "/a/b/". The
    // size check keeps "/" itself whole.
    while (encoded.size() > 1 && encoded.endsWith('/')) {
        encoded.chop(1);
    }
    return makeFoldersAt(encoded);
}

namespace {

// Each name moveAside and replaceKeepingOld try in turn, never over an earlier copy.
QString asideName(const QString& base, int n)
{
    return n == 0 ? base : base + QLatin1Char('-') + QString::number(n);
}

QString asideBase(const QString& path)
{
    // Taken once per call, so the numbered tries share one stamp. UTC does not repeat an hour when
    // local clocks go back. A file a.json kept at 09:15:27 on 4 March 2025 becomes
    // a.json.corrupt-20250304-091527.
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return path + QLatin1String(".corrupt-") + stamp;
}

// A second name for whatever stands at `path`: the file stays where it is.
std::variant<std::optional<QString>, AtomicFileError> linkAside(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const QString base = asideBase(path);
    for (int n = 0;; ++n) {
        const QString aside = asideName(base, n);
        if (syscalls().link(encoded.constData(), QFile::encodeName(aside).constData()) == 0)
            return std::optional<QString>(aside);
        // Nothing stands at the path, so there is nothing to keep: a success without a name, not
        // an error.
        if (errno == ENOENT)
            return std::optional<QString>();
        // Only a taken name leads to the next try, and the numbers end at 1000, so the loop cannot
        // run on without limit.
        if (errno != EEXIST || n >= 1000)
            return AtomicFileError{AtomicFileError::Step::keepAside, errno, aside};
    }
}

using Replaced = std::variant<std::optional<QString>, AtomicFileError>;

// On success holds the name of the kept copy, which is empty when keepOld is false or nothing
// stood at the path.
Replaced writeReplacing(const QString& path, const QByteArray& bytes, bool keepOld)
{
    Syscalls& sys = syscalls();
    const QFileInfo info(path);
    const QString folder = info.path();
    if (auto error = makeFolders(folder)) {
        return *error;
    }

    // /data/a.json is written as /data/.a.json.tmp. It has to be in the same folder because rename
    // cannot cross filesystems, and the fixed name lets a later write find and remove a leftover.
    const QString tmpPath = folder + QLatin1String("/.") + info.fileName() + QLatin1String(".tmp");
    const QByteArray tmp = QFile::encodeName(tmpPath);
    const QByteArray target = QFile::encodeName(path);

    const int fd = openTemporary(tmp);
    if (fd < 0) {
        return failure(AtomicFileError::Step::createTemporary, tmpPath);
    }
    // The error is already built when this runs, so close and unlink cannot spoil its errno.
    // `open` must be false once close was called: the number may by then belong to another
    // thread's file.
    auto abandon = [&](AtomicFileError error, bool open) {
        if (open) {
            sys.close(fd);
        }
        sys.unlink(tmp.constData());
        return error;
    };
    if (!writeAll(fd, bytes)) {
        return abandon(failure(AtomicFileError::Step::write, tmpPath), true);
    }
    // Must come before the rename, or a crash could leave the new name on disk with its content
    // missing.
    if (sys.fsync(fd) != 0) {
        return abandon(failure(AtomicFileError::Step::sync, tmpPath), true);
    }
    // Some filesystems report a delayed write error only at close, so this still counts as a
    // failed write.
    if (sys.close(fd) != 0) {
        return abandon(failure(AtomicFileError::Step::write, tmpPath), false);
    }
    // Only now that the new bytes are safe is the old file given its second name; until the
    // rename below it still stands at the path too.
    std::optional<QString> kept;
    if (keepOld) {
        // The link adds a name to the same file. The rename then replaces only the entry at
        // `path`, and the old content lives on under the kept name.
        auto linked = linkAside(path);
        if (auto* error = std::get_if<AtomicFileError>(&linked)) {
            return abandon(*error, false);
        }
        kept = std::get<std::optional<QString>>(linked);
    }
    if (sys.rename(tmp.constData(), target.constData()) != 0) {
        // Built before the unlink below, which may change errno.
        const AtomicFileError error = failure(AtomicFileError::Step::rename, path);
        if (kept) {
            sys.unlink(QFile::encodeName(*kept).constData()); // the old file is still at path
        }
        return abandon(error, false);
    }

    // The rename is only durable once the folder entry is on disk too.
    const QByteArray folderName = QFile::encodeName(folder);
    const int dirFd = sys.open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dirFd < 0) {
        // The rename has already happened here, so the new bytes stand at the path; the error
        // tells that the folder entry may not be on disk yet.
        return failure(AtomicFileError::Step::syncFolder, folder);
    }
    const int synced = sys.fsync(dirFd);
    // close may change errno, and failure reads it, so the value from fsync is saved and put back.
    const int savedErrno = errno;
    sys.close(dirFd);
    if (synced != 0) {
        errno = savedErrno;
        return failure(AtomicFileError::Step::syncFolder, folder);
    }
    return kept;
}

} // namespace

std::optional<AtomicFileError> write(const QString& path, const QByteArray& bytes)
{
    auto done = writeReplacing(path, bytes, false);
    if (auto* error = std::get_if<AtomicFileError>(&done))
        return *error;
    return std::nullopt;
}

std::variant<std::optional<QString>, AtomicFileError> replaceKeepingOld(const QString& path,
                                                                        const QByteArray& bytes)
{
    return writeReplacing(path, bytes, true);
}

std::optional<QString> resolveLinks(const QString& path)
{
    QString current = path;
    // Hops 0 to 40 allow 41 looks: a chain of 40 links is followed and its end seen on the last
    // look, while one of 41 gives none.
    for (int hops = 0; hops <= 40; ++hops) {
        const QByteArray encoded = QFile::encodeName(current);
        struct stat st;
        // A missing file ends the search as well, which is how a dangling link answers with its
        // target. Only the last part of the path is looked at; links among its parent folders stay
        // in the answer.
        if (::lstat(encoded.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        // st_size is normally the length of the link's text, but some filesystems such as /proc
        // report 0, hence the fallback size.
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 4095) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(encoded.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return current;
        // readlink adds no terminating zero, so the length comes from its result alone.
        target.truncate(n);
        const QString next = QFile::decodeName(target);
        // A relative target counts from the link's own folder: /a/b/link holding "../c" leads to
        // /a/c.
        current = QDir::isAbsolutePath(next)
                      ? QDir::cleanPath(next)
                      : QDir::cleanPath(QFileInfo(current).path() + QLatin1Char('/') + next);
    }
    return std::nullopt;
}

} // namespace AtomicFile

namespace AtomicFile {

std::variant<QByteArray, AtomicFileReadError> read(const QString& path, qint64 maxBytes,
                                                   const ReadOptions& options)
{
    using Kind = AtomicFileReadError::Kind;
    Syscalls& sys = syscalls();
    const QByteArray encoded = QFile::encodeName(path);
    // O_NONBLOCK lets the open of a pipe without a writer return at once; the file type is checked
    // afterwards.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (options.followLinks ? 0 : O_NOFOLLOW);
    const int fd = sys.open(encoded.constData(), flags, 0);
    if (fd < 0) {
        const int number = errno;
        if (number == ENOENT)
            return AtomicFileReadError{Kind::missing, number, path};
        // Without O_NOFOLLOW, ELOOP is a loop of links rather than the link refused.
        if (number == ELOOP && !options.followLinks)
            return AtomicFileReadError{Kind::notRegular, number, path};
        return AtomicFileReadError{Kind::unreadable, number, path};
    }
    // Closes the descriptor on every return below, so none of them needs its own close.
    struct Closer
    {
        int fd;
        ~Closer() { syscalls().close(fd); }
    } closer{fd};

    struct stat st;
    // Asks about the opened file rather than the path, so the checks hold for the same file that
    // is then read.
    if (::fstat(fd, &st) != 0)
        return AtomicFileReadError{Kind::unreadable, errno, path};
    if (options.onOpened)
        options.onOpened(st);
    if (!S_ISREG(st.st_mode))
        return AtomicFileReadError{Kind::notRegular, 0, path};
    if (st.st_size > maxBytes)
        return AtomicFileReadError{Kind::tooLarge, 0, path};

    QByteArray bytes;
    // The size is only a hint for the buffer: files in /proc report 0 yet have content. The loop
    // therefore reads until read answers 0, and a file of exactly maxBytes is accepted.
    bytes.reserve(qsizetype(st.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // The file may grow while it is read.
            if (bytes.size() + n > maxBytes)
                return AtomicFileReadError{Kind::tooLarge, 0, path};
            bytes.append(buffer, n);
        } else if (n == 0) {
            return bytes;
        } else if (errno != EINTR) {
            // EINTR goes round again; any other error drops the bytes read so far, so a partial
            // content is never returned.
            return AtomicFileReadError{Kind::unreadable, errno, path};
        }
    }
}

std::variant<std::optional<QString>, AtomicFileError> moveAside(const QString& path,
                                                                AsidePermissions permissions)
{
    Syscalls& sys = syscalls();
    const QByteArray encoded = QFile::encodeName(path);
    const QString base = asideBase(path);
    // Tries the plain name first, then "-1", "-2" and so on while names are taken.
    for (int n = 0;; ++n) {
        const QString aside = asideName(base, n);
        const QByteArray encodedAside = QFile::encodeName(aside);
        // Never over an earlier copy: each bad file is kept.
        if (sys.renameNoReplace(encoded.constData(), encodedAside.constData()) == 0) {
            // The mode is changed on what was opened, never through a name: a link swapped in
            // meanwhile is not followed, and a link keeps its own mode (a change would reach
            // whatever it points at). Only a regular file is opened at all, and O_NONBLOCK
            // keeps a pipe swapped in from being waited on.
            struct stat seen;
            if (permissions == AsidePermissions::makePrivate &&
                ::lstat(encodedAside.constData(), &seen) == 0 && S_ISREG(seen.st_mode)) {
                const int fd = sys.open(encodedAside.constData(),
                                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
                // The answer depends on the move alone: the new path is returned even when the
                // file cannot be opened or its mode changed.
                if (fd >= 0) {
                    struct stat st;
                    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
                        sys.fchmod(fd, 0600);
                    sys.close(fd);
                }
            }
            return std::optional<QString>(aside);
        }
        // The file went away before it could be moved, which counts as success without a new path.
        if (errno == ENOENT)
            return std::optional<QString>();
        if (errno != EEXIST || n >= 1000)
            return AtomicFileError{AtomicFileError::Step::rename, errno, aside};
    }
}

} // namespace AtomicFile
