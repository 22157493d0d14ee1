// The project scan against single-threaded ripgrep counting the identifier pattern over the
// same files, side by side in one run: the whole scan (read, decode, extract, collect, rank,
// Hunspell's common-word checks) should take at most twice ripgrep's time. The trees are
// real projects nobody here wrote, given as the scan's listed paths (sorted, as a version
// control listing is): the Go source tree and a tree of npm modules' package.json files.
// A 200,000-file folder without a list shows the time budget bounding the walk.
//   OMBRIX_SCAN_GO_TREE    (default /usr/share/go-1.19/src)
//   OMBRIX_SCAN_NPM_TREE   (default /usr/lib/node_modules/npm/node_modules)
//   OMBRIX_SCAN_BIG_TREE   where the 200,000-file folder is made once
//                          (default $TMPDIR/ombrix-bench-200k)
//   OMBRIX_SCAN_NAMES_TREE where the tree of distinct class names is made once
//                          (default $TMPDIR/ombrix-bench-names)
// The tree of distinct class names (40 files of 500 KB, about 1.2 million candidates, every
// one of them asking the common-word test) shows the scan's whole cost, the ranking included,
// held to its budget; run it under `/usr/bin/time -v` for its peak memory:
//   /usr/bin/time -v build/bench/ombrix_bench --benchmark_filter=DistinctClassNames
#include "app/projects/ProjectScanner.h"
#include "core/vocab/ProjectScan.h"
#include "platform/linux/HunspellSpellChecker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString treeFromEnv(const char* name, const QString& fallback)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : QFile::decodeName(value);
}

// The tree's files as a version-control listing gives them: every file, sorted.
QStringList listing(const QString& root)
{
    QStringList paths = ProjectScan::walk(root, {});
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The files the scan reads, by its own rules (wanted, ordered, capped, within the sizes).
QStringList filesRead(const QString& root, const QStringList& listed,
                      const ProjectScanLimits& limits, qint64* bytes)
{
    QList<std::pair<int, QString>> wanted;
    for (const QString& path : listed) {
        if (ProjectScan::wants(path)) {
            wanted.append({ProjectScan::priority(path), path});
        }
    }
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (wanted.size() > limits.maxFiles) {
        wanted.resize(limits.maxFiles);
    }
    QStringList files;
    qint64 total = 0;
    for (const auto& [rank, path] : wanted) {
        struct stat st;
        const QByteArray location = QFile::encodeName(root + u'/' + path);
        if (::lstat(location.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_size > limits.maxFileBytes) {
            continue;
        }
        if (total + st.st_size > limits.maxTotalBytes) {
            break;
        }
        total += st.st_size;
        files.append(path);
    }
    *bytes = total;
    return files;
}

// Seconds that `rg -j1 --count-matches` takes over the files with the identifier pattern.
double ripgrepSeconds(const QString& root, const QStringList& files)
{
    QProcess rg;
    rg.setWorkingDirectory(root);
    rg.setStandardOutputFile(QProcess::nullDevice());
    QStringList args = {QStringLiteral("--no-config"),
                        QStringLiteral("-j1"),
                        QStringLiteral("--count-matches"),
                        QStringLiteral("-e"),
                        QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"),
                        QStringLiteral("--")};
    args += files;
    QElapsedTimer timer;
    timer.start();
    rg.start(QStringLiteral("rg"), args);
    rg.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

HunspellSpellChecker& checker()
{
    static HunspellSpellChecker instance;
    return instance;
}

void printTop(const char* tree, const ProjectScanResult& result, int count)
{
    std::fprintf(stderr, "top %d terms of the %s tree (%lld files read, partial %s):\n", count,
                 tree, static_cast<long long>(result.filesRead), result.partial ? "yes" : "no");
    for (qsizetype i = 0; i < std::min<qsizetype>(count, result.terms.size()); ++i) {
        const ProjectTerm& term = result.terms[i];
        QStringList sources;
        for (ProjectTermSource source : term.sources) {
            sources.append(toRaw(source));
        }
        std::fprintf(stderr, "%3lld. %-28s %7.3f files %-5lld %s\n", static_cast<long long>(i + 1),
                     qPrintable(term.term), term.score, static_cast<long long>(term.fileCount),
                     qPrintable(sources.join(u',')));
    }
}

void scanVersusRipgrep(benchmark::State& state, const char* name, const QString& root,
                       bool hunspell = true)
{
    if (!QFileInfo(root).isDir()) {
        state.SkipWithError(qPrintable(QStringLiteral("no tree at ") + root));
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("rg")).isEmpty()) {
        state.SkipWithError("ripgrep (rg) is not installed");
        return;
    }
    const QStringList listed = listing(root);
    const ProjectScanLimits limits;
    qint64 bytes = 0;
    const QStringList files = filesRead(root, listed, limits, &bytes);
    const auto isCommon = [hunspell](const QString& word) {
        return hunspell && checker().isCommon(word);
    };
    double scanTotal = 0;
    double rgTotal = 0;
    ProjectScanResult result;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // As the application scans: the best terms by code score its consumers take.
        result = ProjectScan::scan(root, listed, {}, {}, isCommon, limits, {}, {},
                                   ProjectScanner::codeTerms);
        const double scanSeconds = double(timer.nsecsElapsed()) / 1e9;
        // Over the files the scan read: a budget stops it after a prefix of them.
        const double rgSeconds =
            ripgrepSeconds(root, files.first(std::min<qsizetype>(result.filesRead, files.size())));
        state.SetIterationTime(scanSeconds);
        scanTotal += scanSeconds;
        rgTotal += rgSeconds;
    }
    if (!result.partial && result.filesRead != files.size()) {
        state.SkipWithError("the scan read other files than the ones given to ripgrep");
        return;
    }
    const double n = double(state.iterations());
    const double megabytes = double(bytes) / (1024.0 * 1024.0);
    state.counters["files"] = double(result.filesRead);
    state.counters["terms"] = double(result.terms.size());
    state.counters["partial"] = result.partial ? 1 : 0;
    state.counters["MiB"] = megabytes;
    state.counters["scan_s"] = scanTotal / n;
    state.counters["rg_s"] = rgTotal / n;
    state.counters["ratio"] = scanTotal / rgTotal;
    state.counters["scan_ms_per_MiB"] = 1000.0 * scanTotal / n / megabytes;
    state.counters["rg_ms_per_MiB"] = 1000.0 * rgTotal / n / megabytes;
    printTop(name, result, 30);
}

void BM_ProjectScanGoTreeVersusRipgrep(benchmark::State& state)
{
    scanVersusRipgrep(state, "Go",
                      treeFromEnv("OMBRIX_SCAN_GO_TREE", QStringLiteral("/usr/share/go-1.19/src")));
}
BENCHMARK(BM_ProjectScanGoTreeVersusRipgrep)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_ProjectScanNpmTreeVersusRipgrep(benchmark::State& state)
{
    scanVersusRipgrep(state, "npm",
                      treeFromEnv("OMBRIX_SCAN_NPM_TREE",
                                  QStringLiteral("/usr/lib/node_modules/npm/node_modules")));
}
BENCHMARK(BM_ProjectScanNpmTreeVersusRipgrep)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// 40 Kotlin files of 500 KB declaring classes whose names are never repeated, made once.
QString namesTree()
{
    const QString root = treeFromEnv("OMBRIX_SCAN_NAMES_TREE",
                                     QDir::tempPath() + QStringLiteral("/ombrix-bench-names"));
    const QString done = root + QStringLiteral("/.complete");
    if (QFileInfo::exists(done)) {
        return root;
    }
    QDir().mkpath(root);
    qint64 next = 0;
    for (int f = 0; f < 40; ++f) {
        QByteArray text;
        // "class Kabcdef {}\n", 17 bytes a line, up to the reading limit of one file.
        while (text.size() + 17 <= 500 * 1024) {
            QByteArray name("K");
            qint64 n = next++;
            for (int i = 0; i < 6; ++i, n /= 26) {
                name.append(char('a' + n % 26));
            }
            text += "class " + name + " {}\n";
        }
        QFile file(root + QStringLiteral("/Names%1.kt").arg(f, 2, 10, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text);
        }
    }
    QFile marker(done);
    marker.open(QIODevice::WriteOnly);
    return root;
}

// Argument 0: a common-word test that does nothing; 1: Hunspell's.
void BM_ProjectScanDistinctClassNamesVersusRipgrep(benchmark::State& state)
{
    scanVersusRipgrep(state, "distinct class names", namesTree(), state.range(0) != 0);
}
BENCHMARK(BM_ProjectScanDistinctClassNamesVersusRipgrep)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// 200 folders of 1000 small Go files, made once and kept for later runs.
QString bigTree()
{
    const QString root = treeFromEnv("OMBRIX_SCAN_BIG_TREE",
                                     QDir::tempPath() + QStringLiteral("/ombrix-bench-200k"));
    const QString done = root + QStringLiteral("/.complete");
    if (QFileInfo::exists(done)) {
        return root;
    }
    for (int d = 0; d < 200; ++d) {
        const QString dir = root + QStringLiteral("/pkg%1").arg(d, 3, 10, QLatin1Char('0'));
        QDir().mkpath(dir);
        for (int f = 0; f < 1000; ++f) {
            const QByteArray path = QFile::encodeName(dir + QStringLiteral("/file%1.go").arg(f));
            const QByteArray text = QByteArrayLiteral("package pkg\n\nfunc Handler") +
                                    QByteArray::number(f) + QByteArrayLiteral("() {}\n");
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd >= 0) {
                (void)!::write(fd, text.constData(), std::size_t(text.size()));
                ::close(fd);
            }
        }
    }
    QFile marker(done);
    marker.open(QIODevice::WriteOnly);
    return root;
}

// Without a list at the default limits (the walk of 200,000 entries and 5000 reads), and
// with a budget shorter than the walk, which must stop the walk itself.
void BM_ProjectScanUnlisted200kFiles(benchmark::State& state)
{
    const QString root = bigTree();
    ProjectScanLimits limits;
    limits.maxSeconds = double(state.range(0)) / 1000.0;
    ProjectScanResult result;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        result = ProjectScan::scan(root, std::nullopt, {}, {}, {}, limits);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["budget_s"] = limits.maxSeconds;
    state.counters["worst_s"] = worst;
    state.counters["files_read"] = double(result.filesRead);
    state.counters["partial"] = result.partial ? 1 : 0;
}
BENCHMARK(BM_ProjectScanUnlisted200kFiles)
    ->Arg(5000)
    ->Arg(50)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
