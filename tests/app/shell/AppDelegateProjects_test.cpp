// The project vocabulary through the delegate: the spoken import command in a command
// session, the current project's entries in the next start message, and the project link
// with its checks (resolved path, existing folder, too broad, a question before a folder
// that is not registered yet).
#include "app/shell/AppDelegate.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"
#include "core/vocab/ProjectVocabLink.h"

#include "DelegateRig.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class ProjectDelegateTest : public DelegateRig
{
protected:
    QTemporaryDir dir;
    QString home = dir.path() + "/home";
    QString repo = dir.path() + "/home/src/proj";
    QList<QProcess*> processes;

    void SetUp() override
    {
        DictationDesk::SetUp();
        QDir().mkpath(repo + "/src");
        testenv::writeFile(repo + "/src/quillmark.rs", "struct Quillmark; fn quillmark_go() {}\n");
        testenv::writeFile(repo + "/src/more.rs", "fn make_quillmark() -> Quillmark {}\n");
        QProcess git;
        git.start("/usr/bin/git", {"init", "-q", repo});
        ASSERT_TRUE(git.waitForFinished(10000));
        projects.folders.home = home;
        projects.folders.plexoPaths = {};
        projects.scanner.home = home;
        projects.projectsFile = dir.path() + "/data/projects.json";
        projects.suggestionsFile = dir.path() + "/data/vocab-suggest.json";
    }
    void TearDown() override
    {
        for (QProcess* p : processes) {
            p->kill();
            p->waitForFinished(2000);
            delete p;
        }
        DictationDesk::TearDown();
    }

    // A terminal in front whose shell sits in `cwd`.
    void terminalIn(const QString& cwd)
    {
        auto* p = new QProcess;
        processes << p;
        p->setWorkingDirectory("/");
        p->start("/bin/sh", {"-c", QStringLiteral("(cd '%1' && exec sleep 60) & wait").arg(cwd)});
        ASSERT_TRUE(p->waitForStarted());
        frontApp.front = RunningApp{p->processId(), "xterm", "XTerm"};
        testenv::pumpFor(200);
    }

    void runCommand(AppDelegate& d, const QString& raw)
    {
        peer.setScript(GatewayPeer::Script::command(raw, "unknown"));
        const int connection = peer.connectionsAccepted() + 1;
        d.flow().handle(Action::start(*Settings::commandShortcut.get(), SessionKind::command));
        ASSERT_TRUE(testenv::waitFor([&] { return !textFrames(connection).isEmpty(); }));
        d.flow().handle(Action::stop());
        ASSERT_TRUE(waitForStatus(d, Kind::idle));
    }
    QStringList notices() const { return overlay.calls.filter("notice:"); }
    static QString notice(const QString& text, bool ok)
    {
        return QStringLiteral("notice:%1:%2:%3").arg(text).arg(ok).arg(2.0);
    }
    static QString link(const QString& path)
    {
        return ProjectVocabLink::url(path).toString(QUrl::FullyEncoded);
    }
};

TEST_F(ProjectDelegateTest, TheSpokenImportScansTheTerminalsProjectThenTurnsItOn)
{
    terminalIn(repo + "/src");
    auto d = make();
    runCommand(*d, "Import the project vocabulary.");
    EXPECT_EQ(notices(), QStringList{notice(localized("cmdx.projectFinding"), true)})
        << "the command's own result ends the session quietly";

    VocabImport& import = d->projects().import();
    ASSERT_TRUE(testenv::waitFor([&] { return import.candidates().has_value(); }, 20000));
    EXPECT_EQ(import.target(), VocabImport::Target::project(repo));
    EXPECT_TRUE(d->projects().context().pinned());
    EXPECT_EQ(d->projects().context().activeRoot(), repo);
    ASSERT_FALSE(import.candidates()->isEmpty());
    const QString term = import.candidates()->first().term;
    import.setPicked({term});
    import.addPicked();
    EXPECT_EQ(d->projects().context().active()->entries, (QList<UserVocabEntry>{{term, {}}}));

    // Scanned just now: the next import only turns the vocabulary on, and the next
    // dictation carries the user's list, then the project's entries.
    runCommand(*d, "import this project vocab");
    ASSERT_TRUE(testenv::waitFor([&] { return notices().size() == 3; }));
    EXPECT_EQ(notices().last(), notice(localized("cmdx.projectVocabOn", "proj", 1), true));

    Settings::userVocab.set({{"Parlora", {}}});
    answer({Step::silence()});
    const int connection = peer.connectionsAccepted() + 1;
    d->flow().handle(Action::start(holdBinding(), SessionKind::dictation));
    ASSERT_TRUE(testenv::waitFor([&] { return !textFrames(connection).isEmpty(); }));
    const QJsonArray vocab = textFrames(connection).first().json().value("userVocab").toArray();
    ASSERT_EQ(vocab.size(), 2);
    EXPECT_EQ(vocab[0].toObject().value("term"), "Parlora");
    EXPECT_EQ(vocab[1].toObject().value("term").toString(), term)
        << "the project's entry is the term the user picked";
}

TEST_F(ProjectDelegateTest, PastedDictationsBecomeSuggestions)
{
    auto d = make();
    for (int i = 0; i < 3; ++i) {
        answer(
            {Step::awaitType("stop"),
             Step::text(QStringLiteral(R"({"type":"final","text":"Deploy Zorblat %1.","raw":"x"})")
                            .arg(i)),
             Step::close(1000)});
        d->flow().handle(Action::start(holdBinding(), SessionKind::dictation));
        ASSERT_TRUE(testenv::waitFor([&] { return peer.connectionsAccepted() == i + 1; }));
        d->flow().handle(Action::stop());
        ASSERT_TRUE(waitForStatus(*d, Kind::idle));
    }
    QStringList terms;
    for (const VocabSuggestion& item : d->projects().suggestions().items())
        terms << item.term;
    EXPECT_TRUE(terms.contains("Zorblat")) << terms.join(',').toStdString();
    EXPECT_TRUE(QFile::exists(projects.suggestionsFile));
}

TEST_F(ProjectDelegateTest, ALinkIsResolvedCheckedAndAskedAbout)
{
    QStringList asked;
    bool yes = false;
    confirmProjectImport = [&](const QString& root, std::function<void(bool)> answer) {
        asked << root;
        answer(yes);
    };
    ASSERT_TRUE(QFile::link(home, dir.path() + "/to-home"));
    ASSERT_TRUE(QFile::link("/", dir.path() + "/to-root"));
    auto d = make();
    ProjectContext& context = d->projects().context();

    for (const QString& broad : {dir.path() + "/to-home", dir.path() + "/to-root"}) {
        overlay.calls.clear();
        d->openProjectVocabLink(link(broad));
        EXPECT_EQ(notices(), QStringList{notice(localized("modes.projectTooBroad"), false)})
            << broad.toStdString();
    }
    overlay.calls.clear();
    d->openProjectVocabLink(link(dir.path() + "/gone"));
    EXPECT_EQ(notices(), QStringList{notice(localized("cmdx.projectMissing"), false)});
    testenv::pumpFor(200);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(context.store().projects.isEmpty());

    // Not registered: asked about, nothing happens on no; on yes it is registered, pinned
    // and scanned.
    d->openProjectVocabLink(link(repo + "/src/../src"));
    ASSERT_TRUE(testenv::waitFor([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked.first(), repo);
    testenv::pumpFor(100);
    EXPECT_TRUE(context.store().projects.isEmpty());
    EXPECT_FALSE(d->projects().import().scanning());

    yes = true;
    d->openProjectVocabLink(link(repo));
    ASSERT_TRUE(testenv::waitFor([&] { return asked.size() == 2; }));
    ASSERT_TRUE(context.store().record(repo));
    EXPECT_TRUE(context.pinned());
    EXPECT_TRUE(d->projects().import().scanning() || d->projects().import().candidates());

    // Registered now: not asked again.
    d->openProjectVocabLink(link(repo));
    testenv::pumpFor(300);
    EXPECT_EQ(asked.size(), 2);

    // Without a path the project in front is meant, asked about as well when it is new.
    const QString other = dir.path() + "/home/src/other";
    QDir().mkpath(other);
    terminalIn(other);
    d->openProjectVocabLink("parlora://project-vocab");
    ASSERT_TRUE(testenv::waitFor([&] { return asked.size() == 3; }));
    EXPECT_EQ(asked.last(), other);
}

TEST_F(ProjectDelegateTest, WithoutAUsableFolderThePickerDecides)
{
    std::optional<QString> pick = home;
    int picks = 0;
    pickProjectFolder = [&] {
        ++picks;
        return pick;
    };
    frontApp.front.reset();
    auto d = make();
    d->openProjectVocab(home);
    ASSERT_TRUE(testenv::waitFor([&] { return !notices().isEmpty(); }));
    EXPECT_EQ(picks, 1) << "a too-broad root asks for a folder";
    EXPECT_EQ(notices(), QStringList{notice(localized("modes.projectTooBroad"), false)});

    pick = repo + "/src";
    d->openProjectVocab(std::nullopt);
    ASSERT_TRUE(
        testenv::waitFor([&] { return d->projects().context().store().record(repo).has_value(); }));
    EXPECT_EQ(picks, 2);
    EXPECT_EQ(d->projects().context().activeRoot(), repo);
}

} // namespace
