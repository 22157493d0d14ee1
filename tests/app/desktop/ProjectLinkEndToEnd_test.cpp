// The project link on a private desktop, the way a page or another application opens it:
// the real xdg-open starts ombrix through its desktop entry, and that start hands
// "parlora://project-vocab?path=..." to this running instance over D-Bus. The folder is
// resolved and checked before anything is registered, and a folder that is not registered
// yet is imported only once the user said yes.
// services: x11 dbus atspi keyring pulse
#include "app/desktop/DesktopServices.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/SingleInstance.h"
#include "core/vocab/ProjectVocabLink.h"

#include "TestEnv.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

int run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return -1;
    if (!testenv::waitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
        process.kill();
        process.waitForFinished(2000);
        return -1;
    }
    return process.exitCode();
}

struct ProjectLinkEndToEnd : ::testing::Test
{
    QString home = QDir::homePath();
    QString repo = QDir::homePath() + "/src/quillmark";
    QStringList asked;
    bool yes = false;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<DesktopServices> desktop;
    std::unique_ptr<AppDelegate> app;

    void SetUp() override
    {
        for (const char* s : {"x11", "dbus", "atspi", "keyring", "pulse"})
            OMBRIX_REQUIRE_SERVICE(s);
        testenv::writeFile(repo + "/src/quillmark.rs", "struct Quillmark; fn quillmark_go() {}\n");
        ASSERT_EQ(run("/usr/bin/git", {"init", "-q", repo}), 0);
        ASSERT_TRUE(QFile::link(home, QDir::tempPath() + "/ombrix-link-home-" +
                                          QString::number(QCoreApplication::applicationPid())));
        ASSERT_EQ(run(QStringLiteral(OMBRIX_SOURCE_DIR "/scripts/register-url-handler"),
                      {QStringLiteral(OMBRIX_BUILD_DIR)}),
                  0);

        instance = std::make_unique<SingleInstance>();
        ASSERT_EQ(instance->claim({}), SingleInstance::Role::primary);
        desktop = std::make_unique<DesktopServices>();
        AppServices services = desktop->services();
        services.trayIcon = false;
        services.confirmProjectImport = [this](const QString& root,
                                               std::function<void(bool)> answer) {
            asked << root;
            answer(yes);
        };
        services.pickProjectFolder = [] { return std::optional<QString>(); };
        app = std::make_unique<AppDelegate>(services);
        instance->onArguments = [this](const QStringList& links) { app->openLinks(links); };
        app->launch();
    }
    void TearDown() override
    {
        app.reset();
        desktop.reset();
        instance.reset();
        QFile::remove(QDir::tempPath() + "/ombrix-link-home-" +
                      QString::number(QCoreApplication::applicationPid()));
    }

    void open(const QString& path)
    {
        const QString link = ProjectVocabLink::url(path).toString(QUrl::FullyEncoded);
        ASSERT_EQ(run("xdg-open", {link}), 0) << link.toStdString();
    }
};

TEST_F(ProjectLinkEndToEnd, XdgOpenReachesTheRunningApplicationWhichChecksAndAsks)
{
    ProjectContext& projects = app->projects().context();

    // Through a symbolic link to the home folder: too broad, refused before anything else.
    open(QDir::tempPath() + "/ombrix-link-home-" +
         QString::number(QCoreApplication::applicationPid()));
    testenv::pumpFor(1500);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(projects.store().projects.isEmpty());

    // Not registered: asked about; no registers nothing.
    open(repo + "/src");
    ASSERT_TRUE(testenv::waitFor([&] { return asked.size() == 1; }, 20000));
    EXPECT_EQ(asked.first(), repo);
    testenv::pumpFor(300);
    EXPECT_TRUE(projects.store().projects.isEmpty());

    yes = true;
    open(repo);
    ASSERT_TRUE(testenv::waitFor([&] { return projects.store().record(repo).has_value(); }, 20000));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(projects.pinned());
    EXPECT_EQ(projects.activeRoot(), repo);
    VocabImport& import = app->projects().import();
    ASSERT_TRUE(testenv::waitFor([&] { return import.candidates().has_value(); }, 20000));
    bool found = false;
    for (const ProjectTerm& term : *import.candidates())
        found = found || term.term == u"Quillmark";
    EXPECT_TRUE(found);
}

} // namespace
