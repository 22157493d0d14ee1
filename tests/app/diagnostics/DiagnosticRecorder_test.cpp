// Diagnostic recordings on disk: what a dictation leaves while recording is on, the files'
// forms and modes, pruning to the newest recordings, and deleting them all.
#include "app/diagnostics/DiagnosticRecorder.h"
#include "core/protocol/WAVFile.h"

#include "DictationRig.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The mask drops the file type bits, so a folder and a file can both be compared with plain values
// such as 0700. When stat fails, the check is recorded and the zero-initialised struct gives 0,
// which matches no mode the tests expect.
mode_t modeOf(const QString& path)
{
    struct stat st
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 0777;
}

// A folder that does not exist yet gives an empty list, not an error, so the tests can poll this
// while the folder is still to be created.
QStringList names(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The filter ignores case, since QDir::CaseSensitive is not passed: "*.wav" also matches A.WAV.
// The result is sorted by name, which for recordings means oldest first.
QStringList withSuffix(const QString& folder, const char* suffix)
{
    return QDir(folder).entryList({QStringLiteral("*") + QLatin1String(suffix)}, QDir::Files,
                                  QDir::Name);
}

// Expects exactly one .json file, so a test with several sessions has to empty the folder between
// them. With none, the failure is recorded and an empty object returned, instead of indexing an
// empty list.
QJsonObject sidecar(const QString& folder)
{
    const QStringList json = withSuffix(folder, ".json");
    EXPECT_EQ(json.size(), 1);
    return json.isEmpty()
               ? QJsonObject()
               : QJsonDocument::fromJson(testenv::readFile(folder + u'/' + json[0])).object();
}

// tmp is declared before folder, so folder is destroyed first, while the directory it writes to
// still exists. The rig borrows the folder through diagnostics: once a test resets it, no further
// session may start.
class RecordingFlowTest : public DictationRig
{
protected:
    void SetUp() override
    {
        DictationRig::SetUp();
        ASSERT_TRUE(tmp.isValid());
        folder = std::make_unique<DiagnosticFolder>(path());
        diagnostics = folder.get();
    }
    // Neither level below tmp exists at first, so the mode checks see what the code under test
    // created.
    QString path() const { return tmp.path() + QStringLiteral("/dev.ombrix.mac/diagnostics"); }

    QTemporaryDir tmp;
    std::unique_ptr<DiagnosticFolder> folder;
};

TEST_F(RecordingFlowTest, DictationWithRecordingOnLeavesItsAudioAndResult)
{
    Settings::diagnosticRecording.set(true);
    // The result is held back until the flow has sent its stop, so it cannot overtake the audio
    // delivered below.
    answer({Step::awaitType("stop"),
            Step::text(R"({"type":"final","text":"Hello.","raw":"hello","reason":"ok"})"),
            Step::close(1000)});
    DictationFlow& d = make();
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    capture.deliver();
    capture.deliver();
    d.handle(Action::stop());
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    // Idle does not mean that the files are written: the folder queues its writes, so the pair is
    // polled for.
    ASSERT_TRUE(testenv::waitFor([&] { return names(path()).size() == 2; }));

    const QStringList wav = withSuffix(path(), ".wav");
    ASSERT_EQ(wav.size(), 1);
    // Both files of one recording share the stem: local date, time and a six-digit id.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}-[0-9a-f]{6}\\.wav$"))
                    .match(wav[0])
                    .hasMatch())
        << wav[0].toStdString();
    EXPECT_EQ(withSuffix(path(), ".json")[0].chopped(5), wav[0].chopped(4));
    const auto parsed = WAVFile::parse(testenv::readFile(path() + u'/' + wav[0]));
    ASSERT_TRUE(std::holds_alternative<WAVFile>(parsed));
    const auto& file = std::get<WAVFile>(parsed);
    EXPECT_EQ(file.sampleRate, 16000);
    EXPECT_EQ(file.channels, 1);
    // The two chunks and the partial one handed over at the stop, exactly as streamed.
    EXPECT_EQ(file.pcm, QByteArray(6400, '\x02') + QByteArray(1600, '\x01'));

    const QJsonObject json = sidecar(path());
    EXPECT_EQ(json.value("raw"), "hello");
    EXPECT_EQ(json.value("text"), "Hello.");
    EXPECT_EQ(json.value("reason"), "ok");
    EXPECT_FALSE(json.contains("error"));
    EXPECT_EQ(json.value("kind"), "dictation");
    // 8000 bytes at 16000 samples a second and two bytes a sample: 8000 / 32000 = 0.25.
    EXPECT_EQ(json.value("seconds").toDouble(), 0.25);

    // They hold the user's voice.
    EXPECT_EQ(modeOf(path()), 0700u);
    for (const QString& name : names(path()))
        EXPECT_EQ(modeOf(path() + u'/' + name), 0600u) << name.toStdString();
}

TEST_F(RecordingFlowTest, EndingsOtherThanAResultKeepTheirErrorAndRecordingOffKeepsNothing)
{
    Settings::diagnosticRecording.set(true);
    answer(
        {Step::awaitFrames(1), Step::text(R"({"type":"error","code":"busy","message":"later"})")});
    DictationFlow& d = make();
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    ASSERT_TRUE(waitForStatus(d, Kind::error));
    ASSERT_TRUE(testenv::waitFor([&] { return names(path()).size() == 2; }));
    const QJsonObject json = sidecar(path());
    // Both the code and the message of the server's error frame have to reach the file.
    EXPECT_EQ(json.value("error"), "server error busy: later");
    EXPECT_FALSE(json.contains("reason"));
    EXPECT_EQ(json.value("text"), "");

    // A cancelled recording is kept with no error; with the switch off nothing more is kept.
    QDir(path()).removeRecursively();
    answer({Step::silence()});
    // The folder was removed just before, so the two files awaited and the single .json that
    // sidecar() insists on belong to this session alone.
    make().handle(Action::start(toggleBinding(), SessionKind::dictation));
    made->flow.handle(Action::cancel());
    ASSERT_TRUE(testenv::waitFor([&] { return names(path()).size() == 2; }));
    EXPECT_FALSE(sidecar(path()).contains("error"));

    Settings::diagnosticRecording.set(false);
    QDir(path()).removeRecursively();
    make().handle(Action::start(toggleBinding(), SessionKind::dictation));
    made->flow.handle(Action::cancel());
    folder.reset(); // waits for anything queued
    // Absence would also hold while a write was still queued, so this check has to follow the
    // reset. Keeping nothing means that not even the folder is created again.
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(RecordingFlowTest, ADictationIntoAPasswordFieldLeavesNoRecording)
{
    Settings::diagnosticRecording.set(true);
    // Runs one whole session and returns once its result is in, not once its files are. The text
    // goes into the JSON unescaped, so it must not hold quotes or backslashes.
    const auto dictate = [&](const char* text) {
        answer({Step::awaitType("stop"),
                Step::text(QStringLiteral(R"({"type":"final","text":"%1"})").arg(text)),
                Step::close(1000)});
        DictationFlow& d = make();
        d.handle(Action::start(holdBinding(), SessionKind::dictation));
        capture.deliver();
        d.handle(Action::stop());
        return testenv::waitFor([&] { return d.lastResult().has_value(); });
    };
    accessibility.focusedRole = Accessibility::Role::passwordText;
    ASSERT_TRUE(dictate("hunter2"));
    accessibility.focusedRole = Accessibility::Role::other;
    ASSERT_TRUE(dictate("Hello."));

    // The folder writes in order: once the second session's files are there, the first
    // would have been too.
    ASSERT_TRUE(testenv::waitFor([&] { return names(path()).size() >= 2; }));
    folder.reset();
    // Had the password session been kept, there would be four files. The reset drains the queue
    // first, so a late write cannot slip past this count.
    EXPECT_EQ(names(path()).size(), 2u);
    EXPECT_EQ(sidecar(path()).value("text"), "Hello.");
}

TEST_F(RecordingFlowTest, CommandSessionKeepsItsWordsAndTheOutcomeNotice)
{
    Settings::diagnosticRecording.set(true);
    answer({Step::awaitType("stop"),
            Step::text(R"({"type":"command","action":"deleteLast","raw":"delete it"})"),
            Step::close(1000)});
    DictationFlow& d = make();
    d.handle(Action::start(toggleBinding(), SessionKind::command));
    // No chunk is delivered before the stop: such a session still leaves both of its files.
    d.handle(Action::stop());
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    ASSERT_TRUE(testenv::waitFor([&] { return names(path()).size() == 2; }));
    const QJsonObject json = sidecar(path());
    EXPECT_EQ(json.value("kind"), "command");
    EXPECT_EQ(json.value("raw"), "delete it");
    EXPECT_EQ(json.value("text"), "Done"); // the outcome's notice
    EXPECT_FALSE(json.contains("reason"));
}

// Twenty old recordings and the new one make 21 stems, and exactly one has to go. The recorder is
// finished twice to show that the first call settles what is written.
TEST(DiagnosticFolder, RecorderFinishesOnceAndThePruningKeepsTheNewest)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/diagnostics");
    DiagnosticFolder folder(path);
    QDir().mkpath(path);
    // Twenty older recordings (one with only its audio), and files that are not recordings.
    for (int n = 0; n < 20; ++n) {
        // Padding to two digits keeps name order equal to age: n = 7 gives 20000101-000007-abcdef.
        const QString stem = QStringLiteral("20000101-0000%1-abcdef").arg(n, 2, 10, QChar(u'0'));
        testenv::writeFile(path + u'/' + stem + QStringLiteral(".wav"), "x");
        if (n != 1)
            testenv::writeFile(path + u'/' + stem + QStringLiteral(".json"), "{}");
    }
    testenv::writeFile(path + QStringLiteral("/notes.txt"), "keep");
    // Matches "*.wav" once case is ignored but lacks a recording's stem, so a loose filter in the
    // pruning or in deleteAll() would take it.
    testenv::writeFile(path + QStringLiteral("/A.WAV"), "keep");

    DiagnosticRecorder recorder(folder, SessionKind::command, DictationMode::daily);
    recorder.finish({}, {}); // before any audio: a bare header, 0 seconds
    // Has no effect after finish(): these bytes would be 1.5 seconds, yet the entry read below has
    // 0 seconds and an empty raw.
    recorder.append(QByteArray(48000, '\x03'));
    recorder.finish(QStringLiteral("late"), QStringLiteral("late"));

    // The oldest stem goes with both its files; the second, with its WAV file only, stays.
    ASSERT_TRUE(testenv::waitFor(
        [&] { return !QFileInfo::exists(path + QStringLiteral("/20000101-000000-abcdef.wav")); }));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("/20000101-000000-abcdef.json")));
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("/20000101-000001-abcdef.wav")));
    const QStringList json = withSuffix(path, ".json");
    // Stems begin with the date, so the recording just made sorts after all those of the year
    // 2000.
    const QString newest = json.last();
    EXPECT_FALSE(newest.startsWith(QStringLiteral("2000")));
    const QJsonObject entry =
        QJsonDocument::fromJson(testenv::readFile(path + u'/' + newest)).object();
    EXPECT_EQ(entry.value("seconds").toDouble(), 0.0);
    EXPECT_EQ(entry.value("kind"), "command");
    EXPECT_EQ(entry.value("raw"), "");
    // 44 bytes is the plain PCM WAV header with no samples after it.
    EXPECT_EQ(testenv::readFile(path + u'/' + newest.chopped(5) + QStringLiteral(".wav")).size(),
              44);

    // Delete all takes every recording and nothing else.
    folder.deleteAll();
    ASSERT_TRUE(testenv::waitFor([&] { return names(path).size() == 2; }));
    EXPECT_EQ(names(path), (QStringList{QStringLiteral("A.WAV"), QStringLiteral("notes.txt")}));
}

TEST(DiagnosticFolder, ShowInFinderCreatesThePrivateFolderAndOpensIt)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/dev.ombrix.mac/diagnostics");
    QList<QUrl> opened;
    // The opener is passed in, so the test collects the URL instead of starting a file manager.
    DiagnosticFolder folder(path, [&](const QUrl& url) {
        opened << url;
        return true;
    });
    folder.showInFinder();
    // Checked without any wait: showInFinder() has to create the folder and call the opener before
    // it returns.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_EQ(modeOf(path), 0700u);
}

} // namespace
