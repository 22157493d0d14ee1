/*
 * Checks the scan of a project folder for terms: which paths are wanted, in what order they are
 * read, and where the limits on files, bytes and time stop it. Each test gets a fresh temporary
 * folder, writes files below its project root and calls scan with a list of paths, or with nullopt
 * to have the folder walked. Cancellation, progress and the clock are callbacks, so tests steer
 * them by counting polls or moving a made-up time. partial reports a scan cut by a limit; skipped
 * files and cancellation leave it false.
 */
#include "core/vocab/ProjectScan.h"

#include "TestFiles.h"
#include "VocabPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers no for every word, so no term in these tests is dropped for being common.
const ProjectScan::IsCommon never = [](const QString&) { return false; };

class ProjectScanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The root lies one level below the temporary folder, which leaves room for files outside
        // the project. Its name matters as well, because the folder name becomes a term.
        m_root = m_dir.path() + QStringLiteral("/Proj");
        QDir().mkpath(m_root);
    }

    void write(const QString& path, const QByteArray& bytes)
    {
        testenv::writeFile(m_root + u'/' + path, bytes);
    }

    ProjectScanResult scan(const std::optional<QStringList>& listed,
                           const ProjectScanLimits& limits = {},
                           const ProjectScan::IsCancelled& isCancelled = {},
                           const ProjectScan::Progress& progress = {},
                           const ProjectScan::Clock& clock = {})
    {
        return ProjectScan::scan(m_root, listed, {}, {}, never, limits, isCancelled, progress, 1000,
                                 clock);
    }

    // Matches the exact spelling and gives nullptr if the term is absent. The pointer leads into
    // result.terms, so it must not be used after the result is gone.
    static const ProjectTerm* find(const ProjectScanResult& result, const QString& term)
    {
        for (const ProjectTerm& t : result.terms) {
            if (t.term == term) {
                return &t;
            }
        }
        return nullptr;
    }

    QTemporaryDir m_dir;
    QString m_root;
};

} // namespace

TEST_F(ProjectScanTest, AnEmptyListReadsNothingAndStillNamesTheFolder)
{
    write("README.md", "about Zorblax");
    // An empty list is not the same as nullopt: the folder is not walked, so the README on disk
    // stays unread.
    const ProjectScanResult result = scan(QStringList());
    EXPECT_EQ(result.filesRead, 0);
    EXPECT_FALSE(result.partial);
    ASSERT_EQ(result.terms.size(), 1);
    EXPECT_EQ(result.terms[0].term, QString("Proj"));
}

TEST_F(ProjectScanTest, ManifestsThenDocumentationThenCode)
{
    write("src/app.ts", "const Zorblax = 1;");
    write("README.md", "We ship Zorblax.");
    write("package.json", R"({"dependencies": {"Zorblax": "1"}})");
    write("docs/Guide.md", "Start with Zorblax.");
    // The code file is listed first on purpose, to show that priority and not list order decides
    // what is read first.
    const ProjectScanResult result =
        scan(QStringList{"src/app.ts", "README.md", "package.json", "docs/Guide.md"});
    EXPECT_EQ(result.filesRead, 4);
    const ProjectTerm* term = find(result, "Zorblax");
    ASSERT_NE(term, nullptr);
    // Only the first three files are kept by name, in reading order, while fileCount goes on to 4;
    // src/app.ts is read last and so is the one not named.
    EXPECT_EQ(term->files, QStringList({"package.json", "README.md", "docs/Guide.md"}));
    EXPECT_EQ(term->fileCount, 4);
}

TEST_F(ProjectScanTest, FileCapCutsTheLastWantedPaths)
{
    QStringList listed;
    const QStringList names = {"Zorblax", "Quillmark", "Tessaract", "Vorpalio"};
    for (int i = 0; i < 4; ++i) {
        const QString path = QStringLiteral("f%1.ts").arg(i);
        write(path, "export class " + names[i].toUtf8() + " {}");
        listed.append(path);
    }
    listed.append("Makefile"); // not wanted: does not count against the cap
    ProjectScanLimits limits;
    // As many as the wanted paths, so nothing is cut and the scan is not partial.
    limits.maxFiles = 4;
    const ProjectScanResult all = scan(listed, limits);
    EXPECT_EQ(all.filesRead, 4);
    EXPECT_FALSE(all.partial);
    for (const QString& name : names)
        EXPECT_NE(find(all, name), nullptr) << name.toStdString();
    limits.maxFiles = 3;
    const ProjectScanResult cut = scan(listed, limits);
    EXPECT_EQ(cut.filesRead, 3);
    EXPECT_TRUE(cut.partial);
    for (const QString& name : names.first(3))
        EXPECT_NE(find(cut, name), nullptr) << name.toStdString();
    EXPECT_EQ(find(cut, names.last()), nullptr) << "the last wanted path is the one cut";
}

TEST_F(ProjectScanTest, FileSizeLimitSkipsAndGoesOn)
{
    write("a.ts", QByteArray(524288, 'a'));
    // One byte over the limit of 524288, which a.ts meets exactly. Such a file is skipped, the
    // scan goes on to c.ts, and the result does not count as partial.
    write("b.ts", QByteArray(524289, 'b'));
    write("c.ts", "let c = 1;");
    const ProjectScanResult result = scan(QStringList{"a.ts", "b.ts", "c.ts"});
    EXPECT_EQ(result.filesRead, 2);
    EXPECT_FALSE(result.partial);
}

TEST_F(ProjectScanTest, TotalBytesStopAtTheFirstFileThatDoesNotFit)
{
    write("a.ts", QByteArray(600, 'a'));
    write("b.ts", QByteArray(500, 'b'));
    write("c.ts", QByteArray(10, 'c'));
    write("d.ts", QByteArray(400, 'd'));
    ProjectScanLimits limits;
    limits.maxTotalBytes = 1000;
    // After the 600 bytes of a.ts, b.ts would bring the total to 1100. The scan ends there, and
    // c.ts is not tried although its 10 bytes would fit.
    const ProjectScanResult over = scan(QStringList{"a.ts", "b.ts", "c.ts"}, limits);
    EXPECT_EQ(over.filesRead, 1);
    EXPECT_TRUE(over.partial);
    // 600 + 400 meets the limit of 1000 exactly, which is still allowed.
    const ProjectScanResult exact = scan(QStringList{"a.ts", "d.ts"}, limits);
    EXPECT_EQ(exact.filesRead, 2);
    EXPECT_FALSE(exact.partial);
}

TEST_F(ProjectScanTest, VanishedAndIrregularFilesAreSkippedWithoutCountingTheirSize)
{
    // The two readable files use up the whole budget of 1000, so a single byte counted for a
    // skipped entry would push c.ts out.
    write("a.ts", QByteArray(600, 'a'));
    write("c.ts", QByteArray(400, 'c'));
    QDir().mkpath(m_root + "/dir.ts");
    // An ordinary open of a pipe for reading waits for a writer. There is none here, so a scan
    // that opened it that way would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_root + "/pipe.ts").constData(), 0600), 0);
    ProjectScanLimits limits;
    limits.maxTotalBytes = 1000;
    const ProjectScanResult result =
        scan(QStringList{"gone.ts", "dir.ts", "pipe.ts", "a.ts", "c.ts"}, limits);
    EXPECT_EQ(result.filesRead, 2);
    EXPECT_FALSE(result.partial);
}

TEST_F(ProjectScanTest, CancellationStopsReadingAndRankingWithoutMarkingPartial)
{
    QStringList listed;
    for (int i = 0; i < 300; ++i) {
        const QString path = QStringLiteral("f%1.ts").arg(i);
        write(path, i < 250 ? "useQuux()" : "useLater()");
        listed.append(path);
    }
    int polls = 0;
    QList<qint64> reported;
    // The callback is asked once before each file, so the 251st call stops the scan with 250 files
    // read. Progress comes after every hundred files, which gives 100 and 200 but no report for
    // the remaining 50.
    const ProjectScanResult result = scan(
        listed, {}, [&] { return ++polls > 250; }, [&](qint64 n) { reported.append(n); });
    EXPECT_EQ(result.filesRead, 250);
    EXPECT_FALSE(result.partial);
    EXPECT_EQ(reported, QList<qint64>({100, 200}));
    EXPECT_TRUE(result.terms.isEmpty()) << "a cancelled scan's ranking stops too";

    reported.clear();
    // One file short of the first report.
    EXPECT_EQ(scan(listed.first(99), {}, {}, [&](qint64 n) { reported.append(n); }).filesRead, 99);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(ProjectScanTest, TimeBudgetIsStrictlyGreaterThan)
{
    write("a.ts", "let a = 1;");
    write("b.ts", "let b = 1;");
    double now = 100;
    QList<double> atEachFile = {105.0, 105.000001}; // 5 s exactly, then just past
    int file = 0;
    const ProjectScanResult result = scan(
        QStringList{"a.ts", "b.ts"}, {},
        [&] {
            // The scan asks for cancellation before it looks at the clock, so this sets the time
            // that the check for the same file will see. Polls after the listed times get 200.
            now = atEachFile.value(file++, 200);
            return false;
        },
        {}, [&] { return now; });
    EXPECT_EQ(result.filesRead, 1);
    EXPECT_TRUE(result.partial);
}

TEST_F(ProjectScanTest, TheDeadlineStopsALongWalk)
{
    // Twenty folders with one file each make 40 entries to walk.
    for (int i = 0; i < 20; ++i) {
        write(QStringLiteral("d%1/f.ts").arg(i), "let x = 1;");
    }
    double now = 0;
    int polls = 0;
    // Every walked entry takes a second; the budget is 5.
    const ProjectScanResult result = scan(
        std::nullopt, {},
        [&] {
            ++polls;
            now += 1;
            return false;
        },
        {}, [&] { return now; });
    // The time runs out during the walk, at the sixth poll when 6 seconds exceed the 5 allowed, so
    // reading never begins.
    EXPECT_EQ(result.filesRead, 0);
    EXPECT_TRUE(result.partial);
    EXPECT_LE(polls, 8); // the walk itself stopped, not after all 40 entries (one for the ranking)
}

TEST_F(ProjectScanTest, ListedPathsThatLeaveTheProjectAreRefused)
{
    // Every file outside the project holds the word Plover, so that one term in the result would
    // show that a path had led out.
    const QString outside = m_dir.path() + "/outside";
    testenv::writeFile(outside + "/x.md", "Leaked secret Plover.");
    testenv::writeFile(outside + "/README.md", "Leaked secret Plover.");
    // This is the file that the listed paths with ".." and the absolute path would reach.
    testenv::writeFile(m_dir.path() + "/x.md", "Leaked secret Plover.");
    write("docs/in.md", "Kept Heron here.");
    write("real/README.md", "Kept Egret here.");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(m_root + "/dirlink").constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside + "/README.md").constData(),
                        QFile::encodeName(m_root + "/README.md").constData()),
              0);
    // The relative target is resolved from the folder that holds the link, so inner leads to real
    // inside the project.
    ASSERT_EQ(::symlink("real", QFile::encodeName(m_root + "/inner").constData()), 0);
    const QString absolute = m_dir.path() + "/x.md";
    const ProjectScanResult result =
        scan(QStringList{"dirlink/x.md", "a/../../x.md", "docs/../../x.md", absolute, "",
                         "README.md", "docs/in.md", "inner/README.md", "dirlink/README.md"});
    EXPECT_EQ(find(result, "Plover"), nullptr);
    EXPECT_NE(find(result, "Heron"), nullptr);
    // A link inside the project to a folder inside it leads to a file of the project.
    EXPECT_NE(find(result, "Egret"), nullptr);
    // Only docs/in.md and inner/README.md are read; the other seven paths are refused without
    // ending the scan.
    EXPECT_EQ(result.filesRead, 2);
}

TEST_F(ProjectScanTest, WalkListsFilesOnlyAndPrunesSkippedFolders)
{
    write("a.ts", "x");
    write(".github/workflows/ci.yml", "x");
    write("deep/er/.venv/lib/x.py", "x");
    write("deep/DerivedData/x.swift", "x");
    write("node_modules/m/index.js", "x");
    write("Vendor/x.go", "x");
    ASSERT_EQ(::symlink("a.ts", QFile::encodeName(m_root + "/link.ts").constData()), 0);
    // Following this link would list the files of deep a second time, or loop if a link pointed to
    // a folder above it.
    ASSERT_EQ(::symlink(QFile::encodeName(m_root + "/deep").constData(),
                        QFile::encodeName(m_root + "/deeplink").constData()),
              0);
    QStringList paths = ProjectScan::walk(m_root, {});
    // Sorted because the order in which a folder lists its entries is not fixed.
    paths.sort();
    // deep gives nothing, as both folders that hold its files are pruned at whatever depth they
    // lie. Vendor stays because the skipped name vendor is matched with its case.
    EXPECT_EQ(paths, QStringList({".github/workflows/ci.yml", "Vendor/x.go", "a.ts"}));
    EXPECT_TRUE(ProjectScan::walk(m_root + "/missing", {}).isEmpty());
    EXPECT_TRUE(ProjectScan::walk(m_root + "/a.ts", {}).isEmpty());
    int polls = 0;
    // Cancelled at the first poll, the walk returns no paths.
    EXPECT_TRUE(ProjectScan::walk(m_root, [&] { return ++polls > 0; }).isEmpty());
}

TEST_F(ProjectScanTest, UndecodableBytesAreReadWithReplacements)
{
    write("README.md", "We use \xff\xfe Kestrel daily.");
    // The temporary result lives until the end of this statement, so the pointer from find is
    // still valid when compared.
    EXPECT_NE(find(scan(QStringList{"README.md"}), "Kestrel"), nullptr);
}

TEST(ProjectScanRules, WantedPaths)
{
    // A skipped folder name rules out a path at any level, even as the whole path. Names that
    // suggest keys or secrets are refused ignoring case, as with tls.KEY and SecretStore.go,
    // whereas manifest names must match exactly, so Package.json is not wanted. Empty parts
    // between slashes are passed over, but a path without any name is refused.
    const struct
    {
        const char* path;
        bool wanted;
    } cases[] = {
        {"vendor/lib/util.go", false},
        {"node_modules/x/index.js", false},
        {"a/.git/config", false},
        {"Vendor/x.go", true},
        {".env", false},
        {".env.production", false},
        {"id_rsa", false},
        {"ID_ED25519.pub", false},
        {"server.pem", false},
        {"tls.KEY", false},
        {"AuthKey.p8", false},
        {"credentials.json", false},
        {"my-secrets.md", false},
        {"SecretStore.go", false},
        {"package.json", true},
        {"sub/requirements.txt", true},
        {"App.csproj", true},
        {"Package.json", false},
        {"README.md", true},
        {"CHANGELOG.md", false},
        {"build/x.go", false},
        {"x/target/y.rs", false},
        {"target", false},
        {"", false},
        {"//", false},
        {"src//main.go", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProjectScan::wants(QString::fromLatin1(c.path)), c.wanted) << c.path;
    }
    // Lower numbers are read first: 0 for manifests, 1 for documentation, 2 for code.
    // Package.swift ends like a source file, but its manifest name decides.
    EXPECT_EQ(ProjectScan::priority(u"sub/go.mod"), 0);
    EXPECT_EQ(ProjectScan::priority(u"docs/a.md"), 1);
    EXPECT_EQ(ProjectScan::priority(u"Package.swift"), 0);
    EXPECT_EQ(ProjectScan::priority(u"main.go"), 2);
}
