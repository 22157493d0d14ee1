#pragma once
// Crash-safe replacement of a whole file: the bytes go to a temporary file beside the target,
// which is synced and renamed over it, so a reader sees either the old file or the new one,
// never a mix, and a failed write leaves the old file as it was.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>
#include <variant>

struct AtomicFileError
{
    enum class Step {
        createFolder,
        createTemporary,
        write,
        sync,
        rename,
        syncFolder,
        read,     // the file to be changed could not be read for now (a passing error)
        lock,     // the folder lock could not be taken
        keepAside // the old file could not be kept under a name of its own
    };

    Step step;
    int errorNumber; // errno of the failed call
    QString path;    // the file or folder the call was about

    QString description() const;
    bool operator==(const AtomicFileError&) const = default;
};

// Why a file could not be read whole.
struct AtomicFileReadError
{
    enum class Kind {
        missing,    // nothing at the path
        notRegular, // a link, a folder, a device or a pipe
        tooLarge,   // more bytes than the reader accepts
        unreadable, // open or read failed (permissions, I/O)
    };

    Kind kind;
    int errorNumber; // errno of the failed call, 0 when no call failed
    QString path;

    QString description() const;
    bool operator==(const AtomicFileReadError&) const = default;
};

struct stat;

namespace AtomicFile {

struct ReadOptions
{
    // Reads the file a link points at; otherwise a link is refused as not regular.
    bool followLinks = false;
    // Called with the status of the opened file before it is checked or read, for a caller
    // that tells by it whether the file changed later.
    std::function<void(const struct stat&)> onOpened;
};

// The whole content of the regular file at `path`, at most `maxBytes` long. A link is not
// followed unless `options` say so, and a pipe or device is never waited on.
std::variant<QByteArray, AtomicFileReadError> read(const QString& path, qint64 maxBytes,
                                                   const ReadOptions& options = {});

// What moveAside does to the permissions of a regular file it moves.
enum class AsidePermissions {
    makePrivate, // mode 0600
    keep,        // as they were
};

// Keeps a file that cannot be used under a name of its own beside it, so the next write
// does not replace it: `path` + ".corrupt-" + the UTC time (yyyyMMdd-HHmmss), then "-1",
// "-2"... when that name is taken, never over an earlier one. A link is moved as it is,
// not followed. Gives the new path, or nothing when the file went away meanwhile.
std::variant<std::optional<QString>, AtomicFileError>
moveAside(const QString& path, AsidePermissions permissions = AsidePermissions::makePrivate);

// The path a chain of links at `path` ends at: the path itself when it is no link, the
// target of a dangling link, and none for a loop (or a chain beyond 40 links).
std::optional<QString> resolveLinks(const QString& path);

// Writes `bytes` to `path`. Missing folders are created with mode 0700, the file gets mode
// 0600. The temporary file is "." + name + ".tmp" in the same folder, created exclusively
// and without following a link; a stale one left by a crash is removed first. Writers of
// one path must not overlap (callers serialise them). Nothing means success.
std::optional<AtomicFileError> write(const QString& path, const QByteArray& bytes);

// As write, but whatever stands at `path` is first kept under the name moveAside would give
// it, as a second link to the same file, once the new bytes are safely on disk and just
// before they replace it: when any step fails, the old file is still at `path`. Gives the
// name of the kept copy (none when nothing stood at the path).
std::variant<std::optional<QString>, AtomicFileError> replaceKeepingOld(const QString& path,
                                                                        const QByteArray& bytes);

// Creates `folder` and its missing parents with mode 0700; existing folders are left as
// they are.
std::optional<AtomicFileError> makeFolders(const QString& folder);

// The system calls the writer makes, so tests can make any one of them fail. Replace them
// only through ScopedSyscalls, while no other thread writes.
struct Syscalls
{
    std::function<int(const char*, mode_t)> mkdir;
    std::function<int(const char*, int, mode_t)> open;
    std::function<ssize_t(int, const void*, size_t)> write;
    std::function<int(int)> fsync;
    std::function<int(int)> close;
    std::function<int(const char*, const char*)> rename;
    std::function<int(const char*)> unlink;
    // rename that fails with EEXIST instead of replacing an existing target
    std::function<int(const char*, const char*)> renameNoReplace;
    std::function<int(const char*, const char*)> link; // fails with EEXIST, never replaces
    std::function<int(int, int)> flock;
    std::function<int(int, mode_t)> fchmod;

    static Syscalls system();
};

Syscalls& syscalls();

// Installs replacement calls for its lifetime and puts the previous ones back afterwards.
class ScopedSyscalls
{
public:
    explicit ScopedSyscalls(Syscalls replacement);
    ~ScopedSyscalls();
    ScopedSyscalls(const ScopedSyscalls&) = delete;
    ScopedSyscalls& operator=(const ScopedSyscalls&) = delete;

private:
    Syscalls m_saved;
};

} // namespace AtomicFile
