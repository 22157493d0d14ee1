// Quitting while a scan is stalled in a read that never answers (a FIFO stands for a file on
// a network or FUSE mount that hangs): the project services go within their quit limit, and
// the scan left behind delivers nothing when it wakes up.
#include "FakeFrontAppMonitor.h"
#include "TestEnv.h"
#include "TestFiles.h"
#include "app/projects/ProjectServices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// How many descriptors of this process are open on `path`.
int openers(const QString& path)
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot))
        count += QFileInfo(fds.filePath(fd)).symLinkTarget() == path ? 1 : 0;
    return count;
}

TEST(ProjectServices, QuittingWaitsForAStalledScanAtMostTheQuitLimit)
{
    testenv::freshXdgHome();
    QTemporaryDir dir;
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString history = base + "/home/.claude/history.jsonl";
    ASSERT_TRUE(QDir().mkpath(base + "/home/.claude"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(history).constData(), 0600), 0);
    testenv::writeFile(base + "/proj/README.md", "# Quillmark\n");

    ProjectServices::Config config;
    config.folders.home = base + "/home";
    config.folders.plexoPaths = {};
    config.scanner.home = base + "/home";
    config.scanner.git = base + "/no-git";
    config.projectsFile = base + "/projects.json";
    config.suggestionsFile = base + "/vocab-suggest.json";
    config.quitLimit = 500ms;
    FakeFrontAppMonitor front;
    auto services = std::make_unique<ProjectServices>(config, front, nullptr, nullptr);

    // Held open for reading and writing, the FIFO lets the scan open it and then gives its
    // read nothing, for as long as this descriptor stays open.
    const int held = ::open(QFile::encodeName(history).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    services->import().scan(base + "/proj", VocabImport::Target::common());
    ASSERT_TRUE(testenv::waitFor([&] { return openers(history) >= 2; }, 10000))
        << "the scan reads the prompt history";

    // A quit that waited for the scan without a limit would hang the test: the read is
    // released after 15 s, and the test fails instead.
    std::mutex lock;
    std::condition_variable quit;
    bool quitted = false;
    std::thread valve([&] {
        std::unique_lock<std::mutex> guard(lock);
        if (!quit.wait_for(guard, 15s, [&] { return quitted; }))
            ::close(held);
    });
    QElapsedTimer clock;
    clock.start();
    services.reset();
    const qint64 took = clock.elapsed();
    {
        std::lock_guard<std::mutex> guard(lock);
        quitted = true;
    }
    quit.notify_one();
    valve.join();
    EXPECT_LT(took, 3000) << "quitting waited for the stalled scan";

    // Woken up, the scan left behind is cancelled and posts nothing.
    ::close(held);
    EXPECT_TRUE(testenv::waitFor([&] { return openers(history) == 0; }, 5000));
    testenv::pumpFor(200);
}

} // namespace
