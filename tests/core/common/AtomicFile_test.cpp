// The atomic writer: modes, the temporary file's name and handling, and that every failing
// step leaves the previous file intact and no temporary file behind.
#include "TestFiles.h"
#include "core/common/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testenv::readFile;
using testenv::writeFile;

// Follows links, so for a link this is the mode of what it points at. The mask drops the file type
// and keeps the permission, setuid, setgid and sticky bits. A failed stat gives 0, which matches
// none of the modes the tests expect, so a missing file fails the check.
mode_t modeOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return 0;
    }
    return st.st_mode & 07777;
}

// Hidden is needed because the temporary file's name starts with a dot; without it, a leftover
// would go unnoticed. System adds pipes and dangling links to the list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot |
                                  QDir::System);
}

// Each test gets a fresh temporary folder that is removed with the fixture. The subfolder a/b is
// not created here: a test either makes it itself or relies on the writer to do so.
class AtomicFileTest : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    QString folder() const { return tmp.path() + "/a/b"; }
    QString target() const { return folder() + "/doc.json"; }
};

TEST_F(AtomicFileTest, WritesThroughMissingFoldersWithPrivateModes)
{
    ::umask(022);
    // With the umask at 022, the usual creation modes 0777 and 0666 would end up as 0755 and 0644,
    // so the 0700 and 0600 expected below can only come from the writer asking for them.
    ASSERT_EQ(AtomicFile::write(target(), "first"), std::nullopt);
    EXPECT_EQ(readFile(target()), "first");
    EXPECT_EQ(modeOf(tmp.path() + "/a"), mode_t(0700));
    EXPECT_EQ(modeOf(folder()), mode_t(0700));
    EXPECT_EQ(modeOf(target()), mode_t(0600));

    // Empty content is a valid document: it replaces "first" with an empty file and is not taken
    // as nothing to do.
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
    // This is the name the writer itself uses: a dot, the target's name and .tmp, in the same
    // folder. The stale text is longer than "whole", so bytes left over from it would show up in
    // the result.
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
    // If the writer opened this name through the link, "new" would land in the victim, and the
    // rename would then put the link itself at the target. The three checks after the write cover
    // both effects.
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                        QFile::encodeName(folder() + "/.doc.json.tmp").constData()),
              0);

    ASSERT_EQ(AtomicFile::write(target(), "new"), std::nullopt);
    EXPECT_EQ(readFile(victim), "keep me");
    EXPECT_EQ(readFile(target()), "new");
    EXPECT_FALSE(QFileInfo(target()).isSymLink());
}

TEST_F(AtomicFileTest, ShortWritesAndInterruptionsAreCompleted)
{
    AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
    int callCount = 0;
    // Odd calls fail with EINTR and even calls take at most 3 bytes. The 10 bytes therefore go out
    // as 3, 3, 3 and 1, each after one interruption, which makes 8 calls. A writer that gave up on
    // EINTR or ignored the returned count would fail here.
    calls.write = [&](int fd, const void* b, size_t n) -> ssize_t {
        if (++callCount % 2 == 1) {
            errno = EINTR;
            return -1;
        }
        return ::write(fd, b, n > 3 ? 3 : n);
    };
    // The replaced calls apply only while this object lives; afterwards the writer uses the
    // system's calls again.
    AtomicFile::ScopedSyscalls scoped(calls);
    ASSERT_EQ(AtomicFile::write(target(), "0123456789"), std::nullopt);
    EXPECT_EQ(readFile(target()), "0123456789");
    EXPECT_GT(callCount, 4);
}

struct FailureCase
{
    const char* name;
    AtomicFileError::Step step;
    // A plain function pointer, so the lambdas in the table cannot capture anything; each one
    // overwrites a single call and leaves the others real.
    void (*inject)(AtomicFile::Syscalls&);
    bool replaced; // the new bytes are in place despite the error
};

const FailureCase failureCases[] = {
    {"open temporary", AtomicFileError::Step::createTemporary,
     [](AtomicFile::Syscalls& s) {
         s.open = [](const char* p, int flags, mode_t m) {
             // Only opens that create a file fail; other opens, such as one of a folder, still
             // reach the system.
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
         // A return of 0 sets no errno, yet the test expects a nonzero error number, so the writer
         // has to supply one itself. It must also stop here, since retrying for as long as bytes
         // remain would never end.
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
         // The descriptor is really closed before the failure is reported, so the test does not
         // leak it. A failed close is expected under the write step.
         s.close = [](int fd) {
             ::close(fd);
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
         // Fails only for a folder's descriptor, so the sync of the file's own data succeeds and
         // the rename goes ahead. By the time this error appears the new content is already in
         // place, which is why this is the one case with replaced set to true.
         s.fsync = [](int fd) {
             struct stat st;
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
        // Runs with the real calls and resets the content for every case; this matters because a
        // case with replaced set leaves "new" behind.
        ASSERT_EQ(AtomicFile::write(target(), "old"), std::nullopt);
        // Declared outside the block so that the replaced calls are gone before the results are
        // inspected.
        std::optional<AtomicFileError> error;
        {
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
    // The path a/b/doc.json needs a to be a folder, so a regular file of that name makes creating
    // the folders fail.
    QFile blocker(tmp.path() + "/a");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where a folder should be
    blocker.close();
    const auto error = AtomicFile::write(target(), "x");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->step, AtomicFileError::Step::createFolder);
}

// ---- reading a file whole, and keeping an unusable one aside

TEST_F(AtomicFileTest, ReadTakesOnlyARegularFileWithinTheLimit)
{
    using Kind = AtomicFileReadError::Kind;
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString victim = tmp.path() + "/victim";
    writeFile(victim, "elsewhere");
    struct Case
    {
        const char* name;
        void (*make)(const QString& path, const QString& victim);
        // Holds the bytes for a read that should succeed, or the kind of error for one that should
        // be refused.
        std::variant<QByteArray, Kind> expected;
    };
    const Case cases[] = {
        {"regular", [](const QString& p, const QString&) { writeFile(p, "12345"); },
         QByteArray("12345")},
        {"at the limit", [](const QString& p, const QString&) { writeFile(p, "0123456789"); },
         QByteArray("0123456789")},
        {"empty", [](const QString& p, const QString&) { writeFile(p, ""); }, QByteArray()},
        {"over the limit", [](const QString& p, const QString&) { writeFile(p, "0123456789x"); },
         Kind::tooLarge},
        {"missing", [](const QString&, const QString&) {}, Kind::missing},
        {"link",
         [](const QString& p, const QString& v) {
             // A failing ASSERT returns from this lambda only, not from the test, so the loop
             // would still go on to read the path.
             ASSERT_EQ(
                 ::symlink(QFile::encodeName(v).constData(), QFile::encodeName(p).constData()), 0);
         },
         Kind::notRegular},
        {"folder", [](const QString& p, const QString&) { ASSERT_TRUE(QDir().mkpath(p)); },
         Kind::notRegular},
        // Opening a pipe for reading would wait for a writer.
        {"pipe",
         [](const QString& p, const QString&) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
         },
         Kind::notRegular},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A path of its own for each case keeps a link, folder or pipe made earlier out of the way
        // of the next one.
        const QString path = folder() + "/file" + QString::number(n++);
        c.make(path, victim);
        // The limit of 10 is inclusive: "0123456789" is read whole, and the same text with one
        // more byte is refused as too large rather than cut short.
        const auto got = AtomicFile::read(path, 10);
        if (const auto* bytes = std::get_if<QByteArray>(&c.expected)) {
            ASSERT_TRUE(std::holds_alternative<QByteArray>(got));
            EXPECT_EQ(std::get<QByteArray>(got), *bytes);
        } else {
            ASSERT_TRUE(std::holds_alternative<AtomicFileReadError>(got));
            EXPECT_EQ(std::get<AtomicFileReadError>(got).kind, std::get<Kind>(c.expected));
            EXPECT_FALSE(std::get<AtomicFileReadError>(got).description().isEmpty());
        }
    }
    EXPECT_EQ(readFile(victim), "elsewhere");
}

TEST_F(AtomicFileTest, ReadThroughALinkWhenAskedStillNeverWaitsOnAPipe)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString victim = tmp.path() + "/victim";
    writeFile(victim, "elsewhere");
    const QString pipe = tmp.path() + "/pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString toFile = folder() + "/to-file", toPipe = folder() + "/to-pipe";
    ASSERT_EQ(
        ::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(toFile).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(pipe).constData(), QFile::encodeName(toPipe).constData()),
              0);
    // stat follows links, but victim is the file itself, so this is the inode that the read
    // through the link must report.
    struct stat victimStat;
    ASSERT_EQ(::stat(QFile::encodeName(victim).constData(), &victimStat), 0);

    std::vector<ino_t> opened;
    AtomicFile::ReadOptions options;
    options.followLinks = true;
    options.onOpened = [&](const struct stat& st) { opened.push_back(st.st_ino); };

    const auto linked = AtomicFile::read(toFile, 100, options);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(linked));
    EXPECT_EQ(std::get<QByteArray>(linked), "elsewhere");
    EXPECT_EQ(opened, std::vector<ino_t>{victimStat.st_ino}); // the file read, not the link

    // Nothing ever writes to this pipe, so an open that waited for a writer would hang the test
    // instead of failing it. Following the link must not skip the check for a regular file.
    const auto piped = AtomicFile::read(toPipe, 100, options);
    ASSERT_TRUE(std::holds_alternative<AtomicFileReadError>(piped));
    EXPECT_EQ(std::get<AtomicFileReadError>(piped).kind, AtomicFileReadError::Kind::notRegular);

    // Clears what the earlier reads recorded, so the last check shows that a path that cannot be
    // opened does not reach the callback.
    opened.clear();
    EXPECT_TRUE(std::holds_alternative<AtomicFileReadError>(
        AtomicFile::read(folder() + "/missing", 100, options)));
    EXPECT_TRUE(opened.empty());
}

TEST_F(AtomicFileTest, MoveAsideCanKeepTheModeOfTheFile)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    writeFile(target(), "bad");
    ::chmod(QFile::encodeName(target()).constData(), 0644);
    const auto moved = AtomicFile::moveAside(target(), AtomicFile::AsidePermissions::keep);
    // The result is either an error or an optional path; an empty path means there was nothing to
    // move, so both layers are checked before the path is used.
    ASSERT_TRUE(std::holds_alternative<std::optional<QString>>(moved));
    const auto aside = std::get<std::optional<QString>>(moved);
    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(readFile(*aside), "bad");
    EXPECT_EQ(modeOf(*aside), mode_t(0644));
}

TEST_F(AtomicFileTest, MoveAsideKeepsEveryBadCopyPrivately)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    ::umask(022);
    writeFile(target(), "bad one");
    ::chmod(QFile::encodeName(target()).constData(), 0644);
    const auto first = AtomicFile::moveAside(target());
    ASSERT_TRUE(std::holds_alternative<std::optional<QString>>(first));
    const auto firstPath = std::get<std::optional<QString>>(first);
    ASSERT_TRUE(firstPath.has_value());
    EXPECT_TRUE(QFileInfo(*firstPath).fileName().startsWith("doc.json.corrupt-"));
    EXPECT_EQ(readFile(*firstPath), "bad one");
    // The file was 0644 before the move, so 0600 shows that the default tightens the mode, unlike
    // AsidePermissions::keep.
    EXPECT_EQ(modeOf(*firstPath), mode_t(0600));
    EXPECT_FALSE(QFileInfo::exists(target()));

    // A second bad file within the same second does not replace the first copy.
    writeFile(target(), "bad two");
    // Here std::get also acts as a check: if moveAside returned an error, it would throw and fail
    // the test.
    const auto second = std::get<std::optional<QString>>(AtomicFile::moveAside(target()));
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *firstPath);
    EXPECT_EQ(readFile(*second), "bad two");
    EXPECT_EQ(readFile(*firstPath), "bad one");

    // A link is moved as it is; what it points at keeps its mode.
    const QString victim = tmp.path() + "/victim";
    writeFile(victim, "elsewhere");
    ::chmod(QFile::encodeName(victim).constData(), 0644);
    ASSERT_EQ(
        ::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(target()).constData()),
        0);
    const auto link = std::get<std::optional<QString>>(AtomicFile::moveAside(target()));
    ASSERT_TRUE(link.has_value());
    // The link itself has to be moved, not a copy of the file behind it. The mode check that
    // follows reads the victim, which would have become 0600 if the change of mode had gone
    // through the link.
    EXPECT_TRUE(QFileInfo(*link).isSymLink());
    EXPECT_EQ(modeOf(victim), mode_t(0644));

    // Nothing left to move.
    EXPECT_EQ(std::get<std::optional<QString>>(AtomicFile::moveAside(target())), std::nullopt);
}

} // namespace

namespace {

TEST_F(AtomicFileTest, MoveAsideChangesTheModeOfWhatItOpenedNeverOfALinkSwappedIn)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString victim = tmp.path() + "/victim";
    writeFile(victim, "someone else's");
    ::chmod(QFile::encodeName(victim).constData(), 0644);
    writeFile(target(), "bad");
    ::chmod(QFile::encodeName(target()).constData(), 0644);

    // Between the look at the moved file and the change of its mode, another process puts a
    // link to its own file in its place.
    AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
    // Saved before calls.open is replaced, because calling calls.open from inside the new function
    // would call itself without end.
    const auto real = calls.open;
    calls.open = [&](const char* p, int flags, mode_t mode) {
        const QString opened = QFile::decodeName(p);
        // Matches only the moved copy, whose name contains this text, and swaps it just before the
        // real open runs. The moved file is deleted by this, so the test looks only at the victim
        // afterwards.
        if (opened.contains(".corrupt-")) {
            ::unlink(p);
            ::symlink(QFile::encodeName(victim).constData(), p);
        }
        return real(p, flags, mode);
    };
    {
        AtomicFile::ScopedSyscalls scoped(calls);
        const auto moved = AtomicFile::moveAside(target());
        ASSERT_TRUE(std::holds_alternative<std::optional<QString>>(moved));
    }
    // A change of mode made by path after the swap would have followed the link and turned 0644
    // into 0600.
    EXPECT_EQ(modeOf(victim), mode_t(0644));
    EXPECT_EQ(readFile(victim), "someone else's");
}

TEST_F(AtomicFileTest, ReplaceKeepingOldLeavesTheOldFileInPlaceUntilTheNewOneIsSafe)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    // Written once, not per case: every failing step has to leave this content in place, so each
    // case starts from what the one before it left.
    writeFile(target(), "old");
    const auto asideCopies = [&] {
        return QDir(folder()).entryList({"doc.json.corrupt-*"}, QDir::Files | QDir::System);
    };
    struct Case
    {
        const char* step;
        // A std::function, because these lambdas capture the failing helper below, which a plain
        // function pointer could not hold.
        std::function<void(AtomicFile::Syscalls&)> breakIt;
    };
    const auto failing = [](int number) {
        // Takes any arguments, so the same function can stand in for write, fsync, link and rename
        // despite their different parameters.
        return [number](auto...) {
            errno = number;
            return -1;
        };
    };
    const Case cases[] = {
        {"write", [&](auto& c) { c.write = failing(ENOSPC); }},
        {"sync", [&](auto& c) { c.fsync = failing(EIO); }},
        {"keep aside", [&](auto& c) { c.link = failing(EMLINK); }},
        {"rename", [&](auto& c) { c.rename = failing(EIO); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
        c.breakIt(calls);
        AtomicFile::ScopedSyscalls scoped(calls);
        EXPECT_TRUE(std::holds_alternative<AtomicFileError>(
            AtomicFile::replaceKeepingOld(target(), "new")));
        EXPECT_EQ(readFile(target()), "old");
        // This matters most for the rename case: if the old file has already been linked under its
        // aside name when the rename fails, that extra name has to be removed again.
        EXPECT_TRUE(asideCopies().isEmpty());
        EXPECT_EQ(entries(folder()), QStringList{"doc.json"}); // no temporary left either
    }

    // The loop's replaced calls are gone, so this replacement runs for real: the old content ends
    // up under the returned aside path and the new content at the target.
    const auto done = AtomicFile::replaceKeepingOld(target(), "new");
    ASSERT_TRUE(std::holds_alternative<std::optional<QString>>(done));
    const auto aside = std::get<std::optional<QString>>(done);
    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(readFile(*aside), "old");
    EXPECT_EQ(readFile(target()), "new");
}

TEST_F(AtomicFileTest, ResolveLinksFollowsAChainToItsEnd)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString dot = tmp.path() + "/dotfiles";
    ASSERT_TRUE(QDir().mkpath(dot));
    writeFile(dot + "/real.json", "{}");
    ::symlink("../../dotfiles/real.json", QFile::encodeName(folder() + "/hop").constData());
    ::symlink("hop", QFile::encodeName(target()).constData());
    // A relative link counts from the folder that holds it. The target leads to hop in a/b, and
    // ../../dotfiles/real.json from there leads up to the temporary folder and into dotfiles.
    EXPECT_EQ(AtomicFile::resolveLinks(target()), QDir::cleanPath(dot + "/real.json"));
    EXPECT_EQ(AtomicFile::resolveLinks(dot + "/real.json"), dot + "/real.json");

    ::symlink("missing.json", QFile::encodeName(folder() + "/dangling").constData());
    // A dangling link still resolves to the path it names, although no file exists there; a path
    // that is no link comes back unchanged.
    EXPECT_EQ(AtomicFile::resolveLinks(folder() + "/dangling"), folder() + "/missing.json");

    ::symlink("loop-b", QFile::encodeName(folder() + "/loop-a").constData());
    ::symlink("loop-a", QFile::encodeName(folder() + "/loop-b").constData());
    // The two links point at each other, so the chain has no end, and the answer is empty instead
    // of an endless walk.
    EXPECT_EQ(AtomicFile::resolveLinks(folder() + "/loop-a"), std::nullopt);
}

} // namespace
