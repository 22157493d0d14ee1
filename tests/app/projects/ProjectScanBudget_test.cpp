// A scan of a 200,000-file folder that is no git work tree stays within its time budget, and the
// GUI thread, which only receives progress and the result, never stalls meanwhile: the longest gap
// between ticks of a 2 ms timer during the scan is printed and must stay under 50 ms.
#include "TestEnv.h"
#include "app/projects/ProjectScanner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(ProjectScanBudget, TwoHundredThousandFilesWithoutGitStayWithinTheBudget)
{
    // Memory-backed when the machine has it: creating 200,000 files on disk takes minutes.
    QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/ombrix-scan-XXXXXX")
                                                : QDir::tempPath() + "/ombrix-scan-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + "/big";
    constexpr int folders = 2000, perFolder = 100;
    const QByteArray body = "pub struct Zorblat; fn frobnicate_widget() {}\n";
    for (int f = 0; f < folders; ++f) {
        const QByteArray folder = QFile::encodeName(root + QStringLiteral("/m%1").arg(f));
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(folder)));
        for (int i = 0; i < perFolder; ++i) {
            const QByteArray path = folder + "/f" + QByteArray::number(i) + ".rs";
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, body.constData(), size_t(body.size())), body.size());
            ::close(fd);
        }
    }

    ProjectScanner::Config config;
    // Debian's git runs and finds no work tree: the scan walks the folder.
    config.home = dir.path();
    QObject context;
    std::optional<ProjectScanResult> result;
    qint64 lastProgress = 0;

    qint64 longestGap = 0, previous = 0;
    QElapsedTimer clock;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - previous);
        previous = now;
    });
    clock.start();
    tick.start();
    auto scanner = ProjectScanner::create(config);
    scanner->start(
        root, {}, {}, &context, [&](qint64 n) { lastProgress = n; },
        [&](const ProjectScanResult& r, bool, const QList<ProjectTerm>&) { result = r; });
    ASSERT_TRUE(testenv::waitFor([&] { return result.has_value(); }, 30000));
    const qint64 took = clock.elapsed();
    tick.stop();

    std::printf("scan of %d files: %lld ms, %lld files read, partial %d, longest GUI stall "
                "%lld ms\n",
                folders * perFolder, qlonglong(took), qlonglong(result->filesRead),
                int(result->partial), qlonglong(longestGap));
    EXPECT_TRUE(result->partial) << "the file limit cuts it short";
    EXPECT_LE(result->filesRead, 5000);
    // How many files fit in the budget is the machine's (none, under the sanitizers on a
    // loaded machine); the progress must count those read, in hundreds.
    EXPECT_EQ(lastProgress, result->filesRead / 100 * 100);
    EXPECT_LT(took, 5000 + 1500) << "the 5 s budget, plus ranking and delivery";
    EXPECT_LT(longestGap, 50);
}

} // namespace
