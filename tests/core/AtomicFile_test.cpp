// The atomic writer: modes, the temporary file's name and handling, and that every failing
// step leaves the previous file intact and no temporary file behind.
#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs AtomicFile::write on a real temporary folder and reads the outcome back from the file
// system as content, mode bits and folder listing. To make a step fail, a test copies the system's
// Syscalls, replaces a call and installs the copy through ScopedSyscalls, while the other calls
// still act on real files. The table of failures goes through one loop that writes an old content
// first, so each case shows what survives. The helpers answer with a value when they fail, such as
// "<missing>", so the comparison in the test reports it.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return f.readAll();
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. A failed stat
// gives 0, which equals none of the expected modes.
mode_t modeOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return 0;
    }
    return st.st_mode & 07777;
}

QStringList entries(const QString& folder)
{
    // Hidden is needed to see a leftover ".doc.json.tmp", whose name starts with a dot; without it
    // the listings would look right with the file still there.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot |
                                  QDir::System);
}

class AtomicFileTest : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    // Not created by the fixture: tests that need it beforehand call mkpath, and the others leave
    // both levels to the writer.
    QString folder() const { return tmp.path() + "/a/b"; }
    QString target() const { return folder() + "/doc.json"; }
};

TEST_F(AtomicFileTest, WritesThroughMissingFoldersWithPrivateModes)
{
    ::umask(022);
    // Under the umask 022 set above, default modes would come out as 0755 and 0644, so 0700 and
    // 0600 show that the writer asks for private ones.
    ASSERT_EQ(AtomicFile::write(target(), "first"), std::nullopt);
    EXPECT_EQ(readFile(target()), "first");
    EXPECT_EQ(modeOf(tmp.path() + "/a"), mode_t(0700));
    EXPECT_EQ(modeOf(folder()), mode_t(0700));
    EXPECT_EQ(modeOf(target()), mode_t(0600));

    // Empty content is a valid write and must leave an empty file, not the earlier "first".
    ASSERT_EQ(AtomicFile::write(target(), QByteArray()), std::nullopt);
    EXPECT_EQ(readFile(target()), "");
    EXPECT_EQ(entries(folder()), QStringList{"doc.json"}); // no temporary file left
}

TEST_F(AtomicFileTest, ExistingFolderKeepsItsMode)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    ::chmod(QFile::encodeName(folder()).constData(), 0755);
    ASSERT_EQ(AtomicFile::write(target(), "x"), std::nullopt);
    EXPECT_EQ(modeOf(folder()), mode_t(0755));
}

TEST_F(AtomicFileTest, StaleTemporaryFromACrashIsReplaced)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    // This name must match the one the writer uses, a dot, the file name and ".tmp"; the link test
    // below relies on it too.
    QFile stale(folder() + "/.doc.json.tmp");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("half a docu");
    stale.close();

    ASSERT_EQ(AtomicFile::write(target(), "whole"), std::nullopt);
    EXPECT_EQ(readFile(target()), "whole");
    EXPECT_EQ(entries(folder()), QStringList{"doc.json"});
}

TEST_F(AtomicFileTest, LinkAtTheTemporaryNameIsNotFollowed)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString victim = tmp.path() + "/victim";
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep me");
    v.close();
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                        QFile::encodeName(folder() + "/.doc.json.tmp").constData()),
              0);

    ASSERT_EQ(AtomicFile::write(target(), "new"), std::nullopt);
    EXPECT_EQ(readFile(victim), "keep me");
    EXPECT_EQ(readFile(target()), "new");
    // Reading through a link would also give "new", so the content alone does not show that the
    // target is a regular file.
    EXPECT_FALSE(QFileInfo(target()).isSymLink());
}

TEST_F(AtomicFileTest, ShortWritesAndInterruptionsAreCompleted)
{
    AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
    int callCount = 0;
    // Odd calls are interrupted and even ones take at most 3 bytes. The 10 bytes go out as 3, 3, 3
    // and 1, each after an interruption, which makes 8 calls.
    calls.write = [&](int fd, const void* b, size_t n) -> ssize_t {
        if (++callCount % 2 == 1) {
            errno = EINTR;
            return -1;
        }
        return ::write(fd, b, n > 3 ? 3 : n);
    };
    AtomicFile::ScopedSyscalls scoped(calls);
    ASSERT_EQ(AtomicFile::write(target(), "0123456789"), std::nullopt);
    EXPECT_EQ(readFile(target()), "0123456789");
    EXPECT_GT(callCount, 4);
}

struct FailureCase
{
    const char* name;
    AtomicFileError::Step step;
    // A plain function pointer, so the lambdas in the table capture nothing and only change the
    // Syscalls they are given.
    void (*inject)(AtomicFile::Syscalls&);
    bool replaced; // the new bytes are in place despite the error
};

const FailureCase failureCases[] = {
    {"open temporary", AtomicFileError::Step::createTemporary,
     [](AtomicFile::Syscalls& s) {
         s.open = [](const char* p, int flags, mode_t m) {
             // Only the open that creates a file fails; opens without O_CREAT go through to the
             // system.
             if (flags & O_CREAT) {
                 errno = ENOSPC;
                 return -1;
             }
             return ::open(p, flags, m);
         };
     },
     false},
    {"write", AtomicFileError::Step::write,
     [](AtomicFile::Syscalls& s) {
         s.write = [](int, const void*, size_t) -> ssize_t {
             errno = ENOSPC;
             return -1;
         };
     },
     false},
    {"write makes no progress", AtomicFileError::Step::write,
     [](AtomicFile::Syscalls& s) {
         // No error is set here, yet the writer must stop instead of looping and still report a
         // nonzero error number.
         s.write = [](int, const void*, size_t) -> ssize_t { return 0; };
     },
     false},
    {"fsync", AtomicFileError::Step::sync,
     [](AtomicFile::Syscalls& s) {
         s.fsync = [](int) {
             errno = EIO;
             return -1;
         };
     },
     false},
    {"close", AtomicFileError::Step::write,
     [](AtomicFile::Syscalls& s) {
         s.close = [](int fd) {
             ::close(fd);
             // Set after the real close, which frees the descriptor and could change errno itself.
             errno = EIO;
             return -1;
         };
     },
     false},
    {"rename", AtomicFileError::Step::rename,
     [](AtomicFile::Syscalls& s) {
         s.rename = [](const char*, const char*) {
             errno = EXDEV;
             return -1;
         };
     },
     false},
    {"folder fsync", AtomicFileError::Step::syncFolder,
     [](AtomicFile::Syscalls& s) {
         s.fsync = [](int fd) {
             struct stat st;
             // Only the folder's sync fails. It comes after the rename, so this is the one case
             // where the new bytes are already in place.
             if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
                 errno = EIO;
                 return -1;
             }
             return ::fsync(fd);
         };
     },
     true},
};

TEST_F(AtomicFileTest, EachFailingStepIsReportedAndKeepsTheOldFile)
{
    for (const FailureCase& c : failureCases) {
        SCOPED_TRACE(c.name);
        // Written anew each round with the real calls, because a case may leave "new" behind.
        ASSERT_EQ(AtomicFile::write(target(), "old"), std::nullopt);
        std::optional<AtomicFileError> error;
        {
            // The block ends the replacement before the checks and before the next round's write.
            AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
            c.inject(calls);
            AtomicFile::ScopedSyscalls scoped(calls);
            error = AtomicFile::write(target(), "new");
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->step, c.step);
        EXPECT_NE(error->errorNumber, 0);
        EXPECT_FALSE(error->description().isEmpty());
        EXPECT_EQ(readFile(target()), c.replaced ? "new" : "old");
        EXPECT_EQ(entries(folder()), QStringList{"doc.json"});
    }
}

TEST_F(AtomicFileTest, FolderThatCannotBeMadeIsReported)
{
    // The file takes the name of the first folder in the target's path, so creating the folders
    // fails whatever the user's permissions are.
    QFile blocker(tmp.path() + "/a");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where a folder should be
    blocker.close();
    const auto error = AtomicFile::write(target(), "x");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->step, AtomicFileError::Step::createFolder);
}

} // namespace
