// services: x11 dbus atspi
// The Dictionary tab wired into the application: a real git repository in a temporary
// folder, the real import and scanner, the settings window the delegate builds; the sheet is
// driven through the accessibility bus as a screen-reader user would. The coding agent is a
// script that sleeps, so a scan stays running long enough to be watched and cancelled.
#include "app/dictionary/ImportCandidatesView.h"
#include "app/projects/VocabSuggestions.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include "AtSpiClient.h"
#include "DarkPalette.h"
#include "DelegateRig.h"
#include "TestEnv.h"
#include "TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DictionaryEndToEnd : public DelegateRig
{
protected:
    QTemporaryDir dir;
    QString home = dir.path() + "/home";
    QString repo = dir.path() + "/home/src/proj";
    QString agentScript = dir.path() + "/bin/slow-agent";
    bool slowAgent = false;
    std::optional<QString> commonFolder;
    const bool dark = testenv::darkRun();

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        OMBRIX_REQUIRE_SERVICE("atspi");
        DictationDesk::SetUp();
        QDir().mkpath(repo + "/src");
        QDir().mkpath(repo + "/docs");
        testenv::writeFile(repo + "/src/quillmark.rs",
                           "struct Quillmark; fn quillmark_go() { Zentrofy::new(); }\n");
        testenv::writeFile(repo + "/src/more.rs",
                           "fn make_quillmark() -> Quillmark { Zentrofy::run() }\n");
        testenv::writeFile(repo + "/docs/guide.md",
                           "# Quillmark\n\nQuillmark talks to Zentrofy and Brambleport.\n"
                           "Brambleport keeps the Zentrofy cache.\n");
        for (const QStringList& args :
             {QStringList{"init", "-q", repo}, QStringList{"-C", repo, "add", "."}}) {
            QProcess git;
            git.start("/usr/bin/git", args);
            ASSERT_TRUE(git.waitForFinished(10000));
        }
        QDir().mkpath(dir.path() + "/bin");
        testenv::writeFile(agentScript, "#!/bin/sh\nexec sleep 60\n");
        QFile::setPermissions(agentScript, QFile::permissions(agentScript) | QFile::ExeOwner);

        projects.folders.home = home;
        projects.folders.plexoPaths = {};
        projects.scanner.home = home;
        projects.scanner.findAgent = [this]() -> std::optional<QString> {
            if (slowAgent)
                return agentScript;
            return std::nullopt;
        };
        projects.projectsFile = dir.path() + "/data/projects.json";
        projects.suggestionsFile = dir.path() + "/data/vocab-suggest.json";
        pickProjectFolder = [this] { return commonFolder; };
        Settings::userVocab.set({});
        if (const auto palette = testenv::darkPalette())
            QApplication::setPalette(*palette);
    }
    void TearDown() override
    {
        if (dark)
            QApplication::setPalette(QPalette());
        DelegateRig::TearDown();
    }
    // OMBRIX_SCREENSHOT_DIR keeps a picture of the settings window; OMBRIX_DARK=1 takes it
    // in a dark palette.
    void screenshot(AppDelegate& d, const QString& name) const
    {
        const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        testenv::pumpFor(200);
        const QString language = stringsBundle().preferredLocalizations().value(0);
        d.settingsWindow().window()->grab().toImage().save(
            QStringLiteral("%1/%2-%3-%4.png")
                .arg(folder, name, language, dark ? u"dark"_qs : u"light"_qs));
    }

    ImportCandidatesView* sheet(AppDelegate& d) const
    {
        QWidget* window = d.settingsWindow().window();
        if (!window)
            return nullptr;
        for (auto* view : window->findChildren<ImportCandidatesView*>()) {
            if (view->isVisible())
                return view;
        }
        return nullptr;
    }
    bool waitSheet(AppDelegate& d, bool shown, int ms = 10000)
    {
        return testenv::waitFor([&] { return (sheet(d) != nullptr) == shown; }, ms);
    }
    QJsonObject projectsFile() const
    {
        return QJsonDocument::fromJson(testenv::readFile(projects.projectsFile)).object();
    }
    // The project's record in projects.json, however the file nests it.
    QJsonObject storedProject() const
    {
        const QJsonValue list = projectsFile().value(u"projects");
        for (const QJsonValue& value : list.toArray()) {
            if (value.toObject().value(u"root").toString() == repo)
                return value.toObject();
        }
        return {};
    }
    QJsonArray storedCommon() const
    {
        const QString text =
            QJsonDocument::fromJson(testenv::readFile(DefaultsStore::standardPath()))
                .object()
                .value(QLatin1String(Settings::userVocab.name))
                .toString();
        return QJsonDocument::fromJson(text.toUtf8()).array();
    }
    static QStringList terms(const QList<ProjectTerm>& list)
    {
        QStringList out;
        for (const ProjectTerm& t : list)
            out << t.term;
        return out;
    }
};

TEST_F(DictionaryEndToEnd, AProjectScanIsWatchedCancelledPickedAndHidden)
{
    // The agent step is on: the scan waits for the sleeping agent.
    slowAgent = true;
    Settings::projectVocabAgent.set(true);
    auto d = make();
    VocabImport& import = d->projects().import();

    // Opening the project's vocabulary registers it, starts the scan and brings up the
    // settings window at its Dictionary tab with the sheet over it.
    d->openProjectVocab(repo);
    ASSERT_TRUE(waitSheet(*d, true));
    EXPECT_EQ(sheet(*d)->parentWidget(), d->settingsWindow().window());
    EXPECT_TRUE(testenv::waitFor(
        [&] {
            return atspi::showing(localized("dict.agentRunning")) ||
                   atspi::showing(localized("dict.scanning", import.scannedFiles()));
        },
        10000));
    EXPECT_TRUE(import.scanning());

    // Cancelling stops the scan and offers nothing.
    atspi::press(localized("dict.cancel"));
    ASSERT_TRUE(waitSheet(*d, false));
    EXPECT_FALSE(import.scanning());
    EXPECT_FALSE(import.candidates().has_value());

    // Scanned again without the agent, the candidates are offered in the sheet.
    slowAgent = false;
    Settings::projectVocabAgent.set(false);
    import.scan(repo, VocabImport::Target::project(repo));
    ASSERT_TRUE(waitSheet(*d, true));
    ASSERT_TRUE(testenv::waitFor([&] { return import.candidates().has_value(); }, 20000));
    const QStringList offered = terms(*import.candidates());
    ASSERT_TRUE(offered.contains(u"Quillmark"_qs)) << offered.join(',').toStdString();
    ASSERT_TRUE(offered.contains(u"Zentrofy"_qs)) << offered.join(',').toStdString();
    ASSERT_TRUE(offered.contains(u"Brambleport"_qs)) << offered.join(',').toStdString();
    ASSERT_TRUE(testenv::waitFor([] { return atspi::showing(u"Quillmark"_qs); }));

    // Hiding one keeps it out of this project's next offer.
    atspi::press(localized("dict.hideFor", u"Brambleport"_qs));
    ASSERT_TRUE(testenv::waitFor(
        [&] { return !atspi::showing(localized("dict.hideFor", u"Brambleport"_qs)); }));

    atspi::press(u"Quillmark"_qs);
    atspi::setText(localized("dict.aliasesFor", u"Quillmark"_qs), u"퀼마크, quill mark"_qs);
    ASSERT_TRUE(testenv::waitFor(
        [&] { return import.aliases().value(u"Quillmark"_qs) == u"퀼마크, quill mark"_qs; }));
    atspi::press(localized("dict.addPicked", 1));
    ASSERT_TRUE(waitSheet(*d, false));

    const QList<UserVocabEntry> added{{u"Quillmark"_qs, {u"퀼마크"_qs, u"quill mark"_qs}}};
    EXPECT_EQ(d->projects().context().store().record(repo)->entries, added);
    EXPECT_TRUE(Settings::userVocab.get().isEmpty()) << "a project import leaves the common list";
    // On disk as well.
    const QJsonObject stored = storedProject();
    ASSERT_FALSE(stored.isEmpty()) << testenv::readFile(projects.projectsFile).toStdString();
    const QJsonArray entries = stored.value(u"entries").toArray();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.at(0).toObject().value(u"term").toString(), u"Quillmark"_qs);
    EXPECT_TRUE(stored.value(u"hidden").toArray().contains(QJsonValue(u"brambleport"_qs)));
    // The tab shows the project's list.
    EXPECT_TRUE(
        testenv::waitFor([] { return atspi::showing(localized("dict.delete", u"Quillmark"_qs)); }));
    screenshot(*d, u"dictionary-project"_qs);

    // The next offer of this project leaves out the hidden one and the added one.
    import.scan(repo, VocabImport::Target::project(repo));
    ASSERT_TRUE(testenv::waitFor([&] { return import.candidates().has_value(); }, 20000));
    const QStringList next = terms(*import.candidates());
    EXPECT_FALSE(next.contains(u"Brambleport"_qs)) << next.join(',').toStdString();
    EXPECT_TRUE(next.contains(u"Zentrofy"_qs)) << next.join(',').toStdString();
    import.close();
}

TEST_F(DictionaryEndToEnd, AFolderImportFillsTheCommonList)
{
    commonFolder = repo;
    auto d = make();
    VocabImport& import = d->projects().import();
    d->settingsWindow().show(SettingsTab::dictionary);
    ASSERT_TRUE(testenv::waitFor([] { return atspi::showing(localized("dict.import")); }));

    atspi::press(localized("dict.import"));
    ASSERT_TRUE(waitSheet(*d, true));
    EXPECT_EQ(import.target(), VocabImport::Target::common());
    ASSERT_TRUE(testenv::waitFor([&] { return import.candidates().has_value(); }, 20000));
    ASSERT_TRUE(testenv::waitFor([] { return atspi::showing(u"Zentrofy"_qs); }));
    atspi::press(u"Zentrofy"_qs);
    atspi::setText(localized("dict.aliasesFor", u"Zentrofy"_qs), u"젠트로파이"_qs);
    ASSERT_TRUE(testenv::waitFor(
        [&] { return import.aliases().value(u"Zentrofy"_qs) == u"젠트로파이"_qs; }));
    atspi::press(localized("dict.addPicked", 1));
    ASSERT_TRUE(waitSheet(*d, false));

    EXPECT_EQ(Settings::userVocab.get(),
              (QList<UserVocabEntry>{{u"Zentrofy"_qs, {u"젠트로파이"_qs}}}));
    ASSERT_EQ(storedCommon().size(), 1);
    EXPECT_EQ(storedCommon().at(0).toObject().value(u"term").toString(), u"Zentrofy"_qs);
    // The pane lists it at once.
    EXPECT_TRUE(
        testenv::waitFor([] { return atspi::showing(localized("dict.delete", u"Zentrofy"_qs)); }));
}

TEST_F(DictionaryEndToEnd, ChangesThatCannotBeSavedAreSaidToLastForThisRunOnly)
{
    // The data folder's place is taken by a file: neither projects.json nor
    // vocab-suggest.json can be written.
    const QString data = dir.path() + "/data";
    testenv::writeFile(data, "not a folder");
    auto d = make();
    VocabImport& import = d->projects().import();
    const QString unsaved = localized("dict.unsaved");
    const QString unsavedSuggestions = localized("suggest.unsaved");

    // The project's registration was not saved: the sheet says so before anything is picked.
    d->openProjectVocab(repo);
    ASSERT_TRUE(waitSheet(*d, true));
    ASSERT_TRUE(testenv::waitFor([&] { return import.candidates().has_value(); }, 20000));
    ASSERT_TRUE(testenv::waitFor([] { return atspi::showing(u"Quillmark"_qs); }));
    EXPECT_TRUE(atspi::showing(unsaved));
    atspi::press(u"Quillmark"_qs);
    atspi::press(localized("dict.addPicked", 1));
    ASSERT_TRUE(waitSheet(*d, false));
    // The tab lists the word, and says it lasts only for this run.
    EXPECT_TRUE(
        testenv::waitFor([] { return atspi::showing(localized("dict.delete", u"Quillmark"_qs)); }));
    EXPECT_TRUE(atspi::showing(unsaved));
    EXPECT_FALSE(atspi::showing(unsavedSuggestions));

    // A suggestion dismissed while its file cannot be written: the section stays to say so.
    VocabSuggestions& suggestions = d->projects().suggestions();
    for (int i = 0; i < 3; ++i)
        suggestions.record(QStringLiteral("Zorblat again, take %1").arg(i));
    const QString dismiss = localized("suggest.dismissFor", u"Zorblat"_qs);
    ASSERT_TRUE(testenv::waitFor([&] { return atspi::showing(dismiss); }));
    EXPECT_TRUE(atspi::showing(unsavedSuggestions));
    screenshot(*d, u"dictionary-unsaved"_qs);
    atspi::press(dismiss);
    ASSERT_TRUE(testenv::waitFor([&] { return !atspi::showing(dismiss); }));
    EXPECT_TRUE(atspi::showing(unsavedSuggestions));

    // Once the folder can be written again, the next change saves all and the notices go.
    QFile::remove(data);
    QDir().mkpath(data);
    atspi::press(localized("dict.delete", u"Quillmark"_qs));
    EXPECT_TRUE(testenv::waitFor([&] { return !atspi::showing(unsaved); }));
    EXPECT_FALSE(storedProject().isEmpty());
    suggestions.record(u"Brambleport"_qs);
    EXPECT_TRUE(testenv::waitFor([&] { return !atspi::showing(unsavedSuggestions); }));
    EXPECT_TRUE(QFile::exists(projects.suggestionsFile));
}

} // namespace
