// The user-defaults file: typed values across processes, outside edits, hostile and corrupt
// files (never lost, never a crash), failed writes and concurrent writers.
#include "core/settings/DefaultsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Each test gets its own temporary folder, removed with the fixture. The helpers go to the disk
// directly and not through a store, so they show what was really written and can plant contents
// that a store would not write.
class DefaultsStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    // Neither the file nor its folder exists at first; a test that does not call writeRaw also
    // checks that the store creates both.
    QString path() const { return tmp.path() + "/dev.ombrix.mac/defaults.json"; }

    void writeRaw(const QByteArray& bytes)
    {
        QDir().mkpath(tmp.path() + "/dev.ombrix.mac");
        QFile f(path());
        // A failed ASSERT here leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readRaw(const QString& p) const
    {
        QFile f(p);
        // The marker keeps a missing file apart from an empty one, so a comparison with expected
        // bytes fails clearly.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList asideFiles() const
    {
        // QDir::Files lists regular files only, so a pipe moved aside is not counted here.
        return QDir(tmp.path() + "/dev.ombrix.mac")
            .entryList({"defaults.json.corrupt-*"}, QDir::Files, QDir::Name);
    }
};

TEST_F(DefaultsStoreTest, StandardPathFollowsXdgConfigHome)
{
    // The environment belongs to the whole process, so the value found is put back at the end for
    // the tests that follow.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/x/conf");
    EXPECT_EQ(DefaultsStore::standardPath(), "/x/conf/dev.ombrix.mac/defaults.json");
    qputenv("XDG_CONFIG_HOME", "relative/conf"); // not absolute: ignored
    EXPECT_EQ(DefaultsStore::standardPath(),
              QDir::homePath() + "/.config/dev.ombrix.mac/defaults.json");
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(DefaultsStoreTest, ValuesKeepTheirTypesForAnotherReader)
{
    DefaultsStore writer(path());
    // One value of each JSON kind the store must tell apart. 2^40 does not fit 32 bits, so it
    // would show a number being narrowed on the way.
    const QJsonValue values[] = {
        true, 0.25, qint64(1) << 40, "text", QJsonArray{1, "a"}, QJsonObject{{"k", "v"}}};
    for (int i = 0; i < int(std::size(values)); ++i) {
        ASSERT_EQ(writer.setValue(QString::number(i), values[i]), std::nullopt);
    }
    // The explicit length keeps the leading zero byte, and 0xff is not valid UTF-8, so these bytes
    // could not be kept as an ordinary JSON string.
    const QByteArray bytes("\x00\x01{\"x\":1}\xff", 11);
    ASSERT_EQ(writer.setData("blob", bytes), std::nullopt);

    DefaultsStore reader(path()); // as another process would see it
    for (int i = 0; i < int(std::size(values)); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(reader.value(QString::number(i)).has_value());
        EXPECT_EQ(*reader.value(QString::number(i)), values[i]);
        // The two readings exclude each other: a plain value is not offered as data, just as data
        // is not offered as a value below.
        EXPECT_FALSE(reader.data(QString::number(i)).has_value());
    }
    EXPECT_EQ(reader.data("blob"), bytes);
    EXPECT_FALSE(reader.value("blob").has_value()); // data is not a dictionary
    EXPECT_TRUE(reader.contains("blob"));
    EXPECT_FALSE(reader.contains("absent"));

    ASSERT_EQ(writer.remove("blob"), std::nullopt);
    // The reader has already read the file with "blob" in it, so this fails if it keeps answering
    // from what it loaded earlier.
    EXPECT_FALSE(reader.contains("blob"));
    ASSERT_EQ(writer.setValue("0", QJsonValue::Null), std::nullopt); // null removes
    EXPECT_FALSE(reader.contains("0"));
    EXPECT_TRUE(reader.contains("1"));
}

TEST_F(DefaultsStoreTest, OutsideEditsAreSeenOnTheNextRead)
{
    DefaultsStore store(path());
    EXPECT_FALSE(store.contains("serverURL"));
    writeRaw(R"({"serverURL": "ws://127.0.0.1:9/v1/dictate"})");
    EXPECT_EQ(store.value("serverURL"), QJsonValue("ws://127.0.0.1:9/v1/dictate"));
    // A change check that compared only the size and a time in whole seconds would miss this edit
    // and return port 9.
    writeRaw(R"({"serverURL": "ws://127.0.0.1:8/v1/dictate"})"); // same size, same second
    EXPECT_EQ(store.value("serverURL"), QJsonValue("ws://127.0.0.1:8/v1/dictate"));
    QFile::remove(path());
    EXPECT_FALSE(store.contains("serverURL"));
}

TEST_F(DefaultsStoreTest, WritesKeepFileAndFolderPrivate)
{
    DefaultsStore store(path());
    ASSERT_EQ(store.setValue("onboardingDone", true), std::nullopt);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    // The mask drops the file type bits that stat puts in the same field.
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600));
    ASSERT_EQ(::stat(QFile::encodeName(tmp.path() + "/dev.ombrix.mac").constData(), &st), 0);
    // The store made this folder itself, so the mode is the store's choice and not that of a
    // helper.
    EXPECT_EQ(st.st_mode & 0777, mode_t(0700));
    const QJsonDocument doc = QJsonDocument::fromJson(readRaw(path()));
    EXPECT_EQ(doc.object(), (QJsonObject{{"onboardingDone", true}}));
}

TEST_F(DefaultsStoreTest, HostileValuesOfOtherKeysSurviveAWrite)
{
    // These are wrong types for known settings, deep nesting, a zero character inside a key, and
    // 9007199254740993, which is 2^53 + 1 and would be rounded if it passed through a double.
    const QByteArray hostile = R"({"polishEnabled": "yes", "duckRatio": -3, "n": null,
        "deep": {"a": [1, 2.5, {"b": []}]}, "big": 9007199254740993, "k\u0000ey": "\ud83d\ude00"})";
    writeRaw(hostile);
    const QJsonObject before = QJsonDocument::fromJson(hostile).object();
    DefaultsStore store(path());
    ASSERT_EQ(store.setValue("showOverlay", false), std::nullopt);
    QJsonObject after = QJsonDocument::fromJson(readRaw(path())).object();
    // take() removes the new key, so what is left can be compared whole with the contents before
    // the write.
    EXPECT_EQ(after.take("showOverlay"), QJsonValue(false));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(DefaultsStoreTest, UnusableFileReadsEmptyAndIsKeptAsideBeforeTheNextWrite)
{
    // Each of these fails as a JSON object in its own way: cut short, another top-level type, text
    // after the end, or a raw zero byte. The last needs its length of 9, or the string would stop
    // at that zero.
    const QByteArray cases[] = {
        R"({"onboardingDone": true, "polishEnabled": fal)", // truncated
        "[1, 2, 3]",                                        // JSON, not an object
        "\"just text\"",
        "\xef\xbb\xbf{}garbage",
        QByteArray("{\"a\":\x00 1}", 9),
    };
    // The folder is shared by the cases, so the number of kept copies grows by one each round.
    int kept = 0;
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        writeRaw(bytes);
        DefaultsStore store(path());
        // The first case has a readable "onboardingDone": true before the cut, and even that is
        // not salvaged: a broken file counts as empty as a whole.
        EXPECT_FALSE(store.contains("onboardingDone"));
        EXPECT_EQ(readRaw(path()), bytes); // reading never writes
        EXPECT_EQ(asideFiles().size(), kept);

        ASSERT_EQ(store.setValue("polishEnabled", false), std::nullopt);
        ++kept;
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), kept); // earlier copies are never overwritten
        bool found = false;
        // The copy is found by its contents, so the test does not depend on how the suffix is
        // formed.
        for (const QString& name : aside) {
            found = found || readRaw(tmp.path() + "/dev.ombrix.mac/" + name) == bytes;
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(store.value("polishEnabled"), QJsonValue(false));
        EXPECT_EQ(QJsonDocument::fromJson(readRaw(path())).object().size(), 1);
    }
}

TEST_F(DefaultsStoreTest, EmptyFileIsAnEmptyStoreWithNothingToKeep)
{
    // Blank text is not valid JSON either, but it holds nothing worth keeping, so it must not
    // leave a copy aside.
    writeRaw(" \n");
    DefaultsStore store(path());
    EXPECT_FALSE(store.contains("x"));
    ASSERT_EQ(store.setValue("x", 1), std::nullopt);
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(DefaultsStoreTest, PipeAtThePathDoesNotHangAndIsMovedAside)
{
    QDir().mkpath(tmp.path() + "/dev.ombrix.mac");
    // Opening a pipe for reading normally waits for a writer. None ever comes here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    DefaultsStore store(path());
    EXPECT_FALSE(store.contains("x"));
    ASSERT_EQ(store.setValue("x", 1), std::nullopt);
    EXPECT_EQ(store.value("x"), QJsonValue(1));
    // QDir::System is needed because a pipe is not a regular file; asideFiles() would not see it.
    EXPECT_EQ(QDir(tmp.path() + "/dev.ombrix.mac")
                  .entryList({"defaults.json.corrupt-*"}, QDir::AllEntries | QDir::System)
                  .size(),
              1);
}

TEST_F(DefaultsStoreTest, AFileKeptAsALinkIsReadAndWrittenThroughIt)
{
    const QString dotfiles = tmp.path() + "/dotfiles";
    QDir().mkpath(dotfiles);
    const QString elsewhere = dotfiles + "/ombrix-defaults.json";
    {
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"showOverlay": false})");
    }
    QDir().mkpath(tmp.path() + "/dev.ombrix.mac");
    // Relative, as a dotfile manager makes it.
    ASSERT_EQ(::symlink("../dotfiles/ombrix-defaults.json", QFile::encodeName(path()).constData()),
              0);
    DefaultsStore store(path());
    EXPECT_EQ(store.value("showOverlay"), QJsonValue(false));
    ASSERT_EQ(store.setValue("x", 1), std::nullopt);
    EXPECT_TRUE(asideFiles().isEmpty()); // a good file is not taken for a corrupt one
    // Renaming a new file onto the link's own path would replace the link with a regular file and
    // cut it off from its target.
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    const QJsonObject there = QJsonDocument::fromJson(readRaw(elsewhere)).object();
    EXPECT_EQ(there.value("x"), QJsonValue(1));
    EXPECT_EQ(there.value("showOverlay"), QJsonValue(false));
    EXPECT_EQ(QDir(dotfiles).entryList(QDir::Files | QDir::Hidden),
              QStringList{"ombrix-defaults.json"}); // the temporary went where the file is
    EXPECT_EQ(store.value("x"), QJsonValue(1));

    // A link to a file not made yet gets it.
    ::unlink(QFile::encodeName(elsewhere).constData());
    // The link now points to nothing. The write has to create the target and leave the link as it
    // is.
    DefaultsStore fresh(path());
    ASSERT_EQ(fresh.setValue("y", 2), std::nullopt);
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(QJsonDocument::fromJson(readRaw(elsewhere)).object().value("y"), QJsonValue(2));
}

// The read of the file before a write fails with errno, for the file itself only.
AtomicFile::Syscalls failingOpenOf(const QString& file, int number)
{
    AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
    // The real function is copied out before calls.open is replaced, so that the replacement can
    // pass other paths on to it.
    const auto real = calls.open;
    const QByteArray encoded = QFile::encodeName(file);
    calls.open = [real, encoded, number](const char* p, int flags, mode_t mode) {
        // This compares the text of the whole path, so opens of other names, even in the same
        // folder, still work.
        if (encoded == p) {
            errno = number;
            return -1;
        }
        return real(p, flags, mode);
    };
    return calls;
}

TEST_F(DefaultsStoreTest, APassingReadErrorFailsTheWriteAndLosesNothing)
{
    const QByteArray stored = R"({"keepHistory": true, "userVocab": ["Ombrix"]})";
    // These errors come from limits, memory, the device or an interruption, and say nothing about
    // the contents. Treating the file as unusable would replace good settings with a file holding
    // one key, so the write must stop at the read step.
    for (const int number : {EMFILE, ENFILE, ENOMEM, EIO, EINTR, EAGAIN}) {
        SCOPED_TRACE(std::strerror(number));
        writeRaw(stored);
        DefaultsStore store(path());
        std::optional<AtomicFileError> error;
        {
            // The replacement lasts for this block only; the checks below use the real calls
            // again.
            AtomicFile::ScopedSyscalls scoped(failingOpenOf(path(), number));
            error = store.setValue("polishEnabled", false);
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->step, AtomicFileError::Step::read);
        EXPECT_EQ(error->errorNumber, number);
        EXPECT_EQ(readRaw(path()), stored);
        EXPECT_TRUE(asideFiles().isEmpty());
        // Once the file can be read again, nothing was lost and writes go ahead.
        EXPECT_EQ(store.value("keepHistory"), QJsonValue(true));
        ASSERT_EQ(store.setValue("polishEnabled", false), std::nullopt);
        EXPECT_EQ(store.value("userVocab"), QJsonValue(QJsonArray{"Ombrix"}));
        EXPECT_TRUE(asideFiles().isEmpty());
    }
}

TEST_F(DefaultsStoreTest, ALastingPermissionErrorIsKeptAsideAfterTheNewFileIsWritten)
{
    writeRaw(R"({"keepHistory": true})");
    DefaultsStore store(path());
    {
        // Unlike the passing errors above, EACCES does not block the write: the unreadable file is
        // moved aside with its contents unchanged and a new one takes its place.
        AtomicFile::ScopedSyscalls scoped(failingOpenOf(path(), EACCES));
        ASSERT_EQ(store.setValue("x", 1), std::nullopt);
    }
    ASSERT_EQ(asideFiles().size(), 1);
    EXPECT_EQ(readRaw(tmp.path() + "/dev.ombrix.mac/" + asideFiles().first()),
              R"({"keepHistory": true})");
    EXPECT_EQ(store.value("x"), QJsonValue(1));
}

TEST_F(DefaultsStoreTest, AnUnusableFileStaysInPlaceWhenTheNewOneCannotBeWritten)
{
    const QByteArray corrupt = R"({"keepHistory": tru)";
    writeRaw(corrupt);
    DefaultsStore store(path());
    for (const bool failRename : {false, true}) {
        SCOPED_TRACE(failRename ? "rename fails" : "sync fails");
        AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
        // The generic parameters let one lambda stand in for both rename and fsync, which take
        // different arguments.
        const auto fail = [](auto...) {
            errno = EIO;
            return -1;
        };
        if (failRename)
            calls.rename = fail;
        else
            calls.fsync = fail;
        AtomicFile::ScopedSyscalls scoped(calls);
        EXPECT_TRUE(store.setValue("x", 1).has_value());
        // The old file may only give way once its replacement is complete. Moving it aside first
        // would leave nothing at the path when a later step fails.
        EXPECT_EQ(readRaw(path()), corrupt);
        EXPECT_TRUE(asideFiles().isEmpty());
    }
}

TEST_F(DefaultsStoreTest, AFolderLockNotTakenFailsTheWrite)
{
    writeRaw(R"({"keepHistory": true})");
    DefaultsStore store(path());
    AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
    // A write reads the file, changes one key and stores the whole again. Without the lock another
    // writer's key could vanish in between, so a lock that fails has to stop the write.
    calls.flock = [](int, int) {
        errno = ENOLCK;
        return -1;
    };
    std::optional<AtomicFileError> error;
    {
        AtomicFile::ScopedSyscalls scoped(calls);
        error = store.setValue("keepHistory", false);
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->step, AtomicFileError::Step::lock);
    EXPECT_EQ(readRaw(path()), R"({"keepHistory": true})");
}

TEST_F(DefaultsStoreTest, FailedWriteKeepsTheStoredValues)
{
    DefaultsStore store(path());
    ASSERT_EQ(store.setValue("keepHistory", true), std::nullopt);
    const QByteArray before = readRaw(path());
    std::optional<AtomicFileError> error;
    {
        AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
        calls.write = [](int, const void*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        AtomicFile::ScopedSyscalls scoped(calls);
        error = store.setValue("keepHistory", false);
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->step, AtomicFileError::Step::write);
    EXPECT_EQ(readRaw(path()), before);
    // The failed value must not stay in the store's memory either, or this process would see false
    // while the disk says true.
    EXPECT_EQ(store.value("keepHistory"), QJsonValue(true));
}

TEST_F(DefaultsStoreTest, MalformedDataReadsAsNone)
{
    // "***" is not base64 and 5 is not a string. "AA==" is valid, but the second key beside it
    // makes "c" an ordinary object.
    writeRaw(R"({"a": {"$data": "***"}, "b": {"$data": 5}, "c": {"$data": "AA==", "x": 1}})");
    DefaultsStore store(path());
    EXPECT_FALSE(store.data("a").has_value());
    EXPECT_FALSE(store.data("b").has_value());
    EXPECT_FALSE(store.data("c").has_value());
    EXPECT_TRUE(store.value("c").has_value()); // an ordinary dictionary
}

TEST_F(DefaultsStoreTest, ConcurrentWritersLoseNoKey)
{
    DefaultsStore first(path());
    DefaultsStore second(path()); // its own cache and lock, like another process
    constexpr int perWriter = 40;
    std::thread a([&] {
        for (int i = 0; i < perWriter; ++i) {
            // The result is not looked at here; a failed write shows up below as a missing key.
            // Each call rewrites the whole file, so a writer working from an old reading would
            // erase keys the other has just added.
            first.setValue(QStringLiteral("a%1").arg(i), i);
        }
    });
    std::thread b([&] {
        for (int i = 0; i < perWriter; ++i) {
            second.setValue(QStringLiteral("b%1").arg(i), i);
        }
    });
    a.join();
    b.join();
    // A new store reads the final file from disk and does not depend on what either writer
    // remembers.
    DefaultsStore reader(path());
    for (int i = 0; i < perWriter; ++i) {
        EXPECT_EQ(reader.value(QStringLiteral("a%1").arg(i)), QJsonValue(i));
        EXPECT_EQ(reader.value(QStringLiteral("b%1").arg(i)), QJsonValue(i));
    }
}

} // namespace
