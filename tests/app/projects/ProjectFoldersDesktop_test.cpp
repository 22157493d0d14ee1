// services: x11 dbus atspi
// The document probe against a real browser: Debian's Chromium, showing a local page, names
// its document's location over AT-SPI, and the folder of that page is the answer.
#include "app/projects/ProjectFolders.h"
#include "platform/linux/AtSpiAccessibility.h"

#include "TestEnv.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <csignal>

namespace {

TEST(ProjectFoldersDesktop, AChromiumWindowShowingALocalPageGivesThePagesFolder)
{
    OMBRIX_REQUIRE_SERVICE("x11");
    OMBRIX_REQUIRE_SERVICE("atspi");
    if (!QFileInfo::exists("/usr/bin/chromium"))
        GTEST_SKIP() << "no Chromium";
    QTemporaryDir dir;
    const QString docs = dir.path() + "/proj/docs";
    testenv::writeFile(docs + "/index.html", "<html><body><p>Quillmark notes</p></body></html>");

    QProcess chromium;
    chromium.setProgram("/usr/bin/chromium");
    chromium.setArguments({"--no-sandbox", "--force-renderer-accessibility", "--no-first-run",
                           "--no-default-browser-check",
                           "--user-data-dir=" + dir.path() + "/profile",
                           QUrl::fromLocalFile(docs + "/index.html").toString()});
    chromium.setStandardOutputFile(QProcess::nullDevice());
    chromium.setStandardErrorFile(QProcess::nullDevice());
    chromium.start();
    ASSERT_TRUE(chromium.waitForStarted());

    // The probe runs off the GUI thread, as on the project thread, with its 0.3 s limit.
    std::optional<QString> found;
    QThread* probe = QThread::create([&] {
        AtSpiAccessibility accessibility;
        ProjectFolders::Config config;
        config.home = dir.path() + "/home";
        config.accessibility = &accessibility;
        ProjectFolders folders(config);
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && found != docs) {
            found = folders.documentFolder(chromium.processId());
            QThread::msleep(200);
        }
    });
    probe->start();
    ASSERT_TRUE(testenv::waitFor([&] { return probe->isFinished(); }, 60000));
    delete probe;
    EXPECT_EQ(found, docs);

    chromium.terminate();
    if (!chromium.waitForFinished(5000)) {
        chromium.kill();
        chromium.waitForFinished(5000);
    }
}

} // namespace
