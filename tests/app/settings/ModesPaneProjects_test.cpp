// services: x11 dbus atspi
// The Modes pane's projects section in the running application, driven over the
// accessibility bus as a screen-reader user would: a project added by folder (the folder
// chooser is the test's), its scan sheet, a rescan and its removal, and the coding-agent
// filter that asks for its consent once.
#include "app/settings/ModesPane.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include "AtSpiClient.h"
#include "DarkPalette.h"
#include "DelegateRig.h"
#include "TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ModesProjectsTest : public DelegateRig
{
protected:
    QTemporaryDir dir;
    QString home = dir.path() + "/home";
    QString repo = dir.path() + "/home/src/quillproj";
    std::optional<QString> pick;
    int picks = 0;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        OMBRIX_REQUIRE_SERVICE("atspi");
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
        pickProjectFolder = [this] {
            ++picks;
            return pick;
        };
    }

    std::optional<QString> client(const QStringList& args) { return atspi::run(args); }
    void press(const QString& name) { client({QStringLiteral("press"), name}); }
    bool checked(const QString& name)
    {
        const auto state = client({QStringLiteral("state"), name});
        return state && state->split(u' ').contains(QStringLiteral("checked"));
    }
    bool showing(const QString& name)
    {
        return client({QStringLiteral("showing"), name}) == QStringLiteral("yes");
    }
    bool appears(const QString& name)
    {
        return testenv::waitFor([&] { return showing(name); }, 20000);
    }

    void openModes(AppDelegate& d)
    {
        d.settingsWindow().show(SettingsTab::modes);
        ASSERT_TRUE(testenv::waitFor(
            [&] { return d.settingsWindow().window() && d.settingsWindow().window()->isVisible(); },
            5000));
    }
};

TEST_F(ModesProjectsTest, AProjectAddedByFolderIsScannedRescannedAndRemoved)
{
    auto d = make();
    openModes(*d);
    const QString empty = localized("modes.projectsEmpty");
    const QString tooBroad = localized("modes.projectTooBroad");
    const QString sheet = localized("dict.candidates");
    EXPECT_TRUE(showing(empty));
    EXPECT_FALSE(showing(tooBroad));

    // Cancelled: nothing changes.
    press(localized("modes.projectAdd"));
    ASSERT_TRUE(testenv::waitFor([&] { return picks == 1; }));
    testenv::pumpFor(200);
    EXPECT_TRUE(showing(empty));

    // The home folder is no project: refused with the warning, nothing scanned.
    pick = home;
    press(localized("modes.projectAdd"));
    EXPECT_TRUE(appears(tooBroad));
    EXPECT_TRUE(d->projects().context().store().projects.isEmpty());
    EXPECT_FALSE(showing(sheet));

    // A folder inside the repository registers its root and scans it.
    pick = repo + "/src";
    press(localized("modes.projectAdd"));
    EXPECT_TRUE(appears(sheet));
    EXPECT_TRUE(d->projects().context().store().record(repo).has_value());
    EXPECT_FALSE(showing(tooBroad));
    EXPECT_TRUE(appears(localized("dict.hideFor", QStringLiteral("Quillmark"))));
    const QString rescan = localized("modes.projectRescanFor", QStringLiteral("quillproj"));
    EXPECT_TRUE(showing(rescan));
    // The shown scan dates the row.
    ASSERT_TRUE(testenv::waitFor(
        [&] { return d->projects().context().store().record(repo)->lastScan.has_value(); }));
    EXPECT_TRUE(appears(ModesPane::projectDetail(*d->projects().context().store().record(repo))));
    EXPECT_FALSE(showing(empty));

    // Dismissed, the sheet stays away until the rescan brings it back.
    press(localized("dict.cancel"));
    EXPECT_TRUE(testenv::waitFor([&] { return !showing(sheet); }));
    press(rescan);
    EXPECT_TRUE(appears(sheet));
    press(localized("dict.cancel"));
    EXPECT_TRUE(testenv::waitFor([&] { return !showing(sheet); }));

    // Adding the same project again makes no second row.
    press(localized("modes.projectAdd"));
    EXPECT_TRUE(appears(sheet));
    ASSERT_EQ(d->projects().context().store().projects.size(), 1);
    EXPECT_EQ(d->projects().context().store().projects.first().name, "quillproj");
    press(localized("dict.cancel"));
    EXPECT_TRUE(testenv::waitFor([&] { return !showing(sheet); }));

    press(localized("modes.projectDelete", QStringLiteral("quillproj")));
    EXPECT_TRUE(appears(empty));
    EXPECT_FALSE(d->projects().context().store().record(repo).has_value());
    EXPECT_FALSE(showing(rescan));
}

TEST_F(ModesProjectsTest, AProjectThatCannotBeSavedIsSaidToLastForThisRunOnly)
{
    // The data folder's place is taken by a file: projects.json cannot be written.
    const QString data = dir.path() + "/data";
    testenv::writeFile(data, "not a folder");
    auto d = make();
    openModes(*d);
    const QString unsaved = localized("dict.unsaved");
    const QString sheet = localized("dict.candidates");
    EXPECT_FALSE(showing(unsaved));

    // Registered and scanned for this run, said in the pane and in its sheet.
    pick = repo;
    press(localized("modes.projectAdd"));
    EXPECT_TRUE(appears(sheet));
    EXPECT_TRUE(appears(localized("dict.hideFor", QStringLiteral("Quillmark"))));
    EXPECT_TRUE(showing(unsaved));
    press(localized("dict.cancel"));
    EXPECT_TRUE(testenv::waitFor([&] { return !showing(sheet); }));
    EXPECT_TRUE(showing(unsaved));

    // The next change that can be saved writes the project too, and the notice goes.
    QFile::remove(data);
    QDir().mkpath(data);
    d->projects().context().setAuto(!d->projects().context().autoEnabled());
    EXPECT_TRUE(showing(unsaved)) << "a switch of tracking saves no store";
    press(localized("modes.projectRescanFor", QStringLiteral("quillproj")));
    EXPECT_TRUE(appears(sheet));
    EXPECT_TRUE(testenv::waitFor([&] { return !showing(unsaved); }, 20000));
    EXPECT_TRUE(QFile::exists(projects.projectsFile));
    press(localized("dict.cancel"));
}

TEST_F(ModesProjectsTest, TheAgentFilterAsksItsConsentOnce)
{
    auto d = make();
    openModes(*d);
    const QString agent = localized("modes.agent");
    const QString allow = localized("modes.agentConsentOK");
    EXPECT_FALSE(checked(agent));

    // Cancelled consent: the toggle stays off and nothing is stored.
    press(agent);
    EXPECT_TRUE(appears(allow));
    EXPECT_FALSE(checked(agent));
    press(localized("dict.cancel"));
    EXPECT_TRUE(testenv::waitFor([&] { return !showing(allow); }));
    EXPECT_FALSE(checked(agent));
    EXPECT_FALSE(Settings::projectVocabAgent.get());
    EXPECT_FALSE(Settings::projectVocabAgentConsented.get());

    press(agent);
    EXPECT_TRUE(appears(allow));
    press(allow);
    EXPECT_TRUE(testenv::waitFor([&] { return checked(agent); }));
    EXPECT_TRUE(Settings::projectVocabAgent.get());
    EXPECT_TRUE(Settings::projectVocabAgentConsented.get());

    // Off and on again: the consent stays and is not asked for again.
    press(agent);
    EXPECT_TRUE(testenv::waitFor([] { return !Settings::projectVocabAgent.get(); }));
    EXPECT_TRUE(Settings::projectVocabAgentConsented.get());
    press(agent);
    EXPECT_TRUE(testenv::waitFor([] { return Settings::projectVocabAgent.get(); }));
    EXPECT_FALSE(showing(allow));
    EXPECT_TRUE(checked(agent));

    // Tracking switches the context's automatic mode.
    const QString tracking = localized("modes.projectAuto");
    EXPECT_EQ(checked(tracking), d->projects().context().autoEnabled());
    const bool was = d->projects().context().autoEnabled();
    press(tracking);
    EXPECT_TRUE(testenv::waitFor([&] { return d->projects().context().autoEnabled() != was; }));
}

// With a project registered the pane still fits the window's width; with
// OMBRIX_SCREENSHOT_DIR set it is saved, scrolled to the projects section, as
// modes-projects-<language>-<light|dark>.png (OMBRIX_DARK=1 gives it a dark palette first).
TEST_F(ModesProjectsTest, TheSectionFitsTheWindow)
{
    const bool dark = testenv::darkRun();
    if (const auto palette = testenv::darkPalette())
        QApplication::setPalette(*palette);
    auto d = make();
    d->projects().context().update([&](ProjectVocabStore& store) { store.add(repo); });
    openModes(*d);
    QWidget* window = d->settingsWindow().window();
    auto* scroll = window->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    testenv::pumpFor(200);
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
    const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        window->grab().save(QStringLiteral("%1/modes-projects-%2-%3.png")
                                .arg(folder, stringsBundle().preferredLocalizations().value(0),
                                     dark ? QStringLiteral("dark") : QStringLiteral("light")));
    if (dark)
        QApplication::setPalette(QPalette());
}

} // namespace
