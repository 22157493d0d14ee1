/*
 * Covers the rules around a project's vocabulary that work on plain values: merging it with the
 * common one, judging the age of a scan, choosing the folder a project belongs to, and walking a
 * process list. Time, home folder, snapshot bytes and processes are passed in as arguments, so the
 * results do not depend on the machine. The tests share no state, only small helpers that build
 * entries.
 */
#include "core/vocab/ProjectVocab.h"

#include "VocabPrinters.h"

#include <gtest/gtest.h>

// Entries print as text in failures.
inline void PrintTo(const UserVocabEntry& entry, std::ostream* out)
{
    *out << entry.term.toStdString() << " [" << entry.aliases.join(u',').toStdString() << ']';
}

namespace {

UserVocabEntry entry(const QString& term, QStringList aliases = {})
{
    return UserVocabEntry{term, aliases};
}

// numbered("c", 3) gives c0, c1 and c2, so a term in a result tells both its list and its
// position.
QList<UserVocabEntry> numbered(const QString& prefix, int count)
{
    QList<UserVocabEntry> list;
    for (int i = 0; i < count; ++i)
        list.append(entry(prefix + QString::number(i)));
    return list;
}

} // namespace

TEST(ProjectVocabMerge, CommonEntriesComeFirstAndWinWhole)
{
    // Terms match without regard to case, beyond ASCII too, but accents count: ÉCOLE repeats
    // école, while Webpäck stands beside webpack. The repeated REDIS goes with its alias, which is
    // not added to the common entry.
    const auto result = ProjectVocab::merged({entry("Redis", {"레디스"}), entry("webpack")},
                                             {entry("REDIS", {"redis db"}), entry("Grafana"),
                                              entry("école"), entry("ÉCOLE"), entry("Webpäck")});
    EXPECT_EQ(result.entries,
              QList<UserVocabEntry>({entry("Redis", {"레디스"}), entry("webpack"), entry("Grafana"),
                                     entry("école"), entry("Webpäck")}));
    EXPECT_EQ(result.dropped, 0);
}

TEST(ProjectVocabMerge, KeepsFiftyAndCountsTheDistinctEntriesBeyond)
{
    struct Case
    {
        int common, project;
        qsizetype kept, dropped;
    };
    // 40 and 20 make 60 distinct entries, so 50 stay and 10 are dropped. With 51 and 0 the common
    // list alone passes the limit and is cut as well.
    for (const Case c :
         {Case{40, 20, 50, 10}, Case{30, 20, 50, 0}, Case{51, 0, 50, 1}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.common << "+" << c.project);
        const auto result = ProjectVocab::merged(numbered("c", c.common), numbered("p", c.project));
        EXPECT_EQ(result.entries.size(), c.kept);
        EXPECT_EQ(result.dropped, c.dropped);
    }
    // Repeats beyond the fifty are not counted as dropped.
    QList<UserVocabEntry> project = numbered("p", 10);
    // C0 to C39 repeat c0 to c39 in the other case. After the 45 common entries five places are
    // left, which p0 to p4 take, and only p5 to p9 count as dropped.
    project += numbered("C", 40);
    const auto result = ProjectVocab::merged(numbered("c", 45), project);
    EXPECT_EQ(result.entries.last().term, "p4");
    EXPECT_EQ(result.dropped, 5);
}

TEST(ProjectVocabRules, FreshForFourteenDaysToTheSecond)
{
    const QDateTime now(QDate(2025, 6, 16), QTime(12, 0), Qt::UTC);
    ProjectVocabRecord record{"/src/app", "app", {}, {}, std::nullopt};
    // A record that has not been scanned has no age and is not fresh.
    EXPECT_FALSE(ProjectVocab::isFresh(record, now));
    // The limit itself still counts as fresh and one second more does not. The negative age puts
    // the scan an hour after now, as a clock set back would, and such a scan is fresh too.
    for (const auto& [age, fresh] :
         {std::pair{ProjectVocab::freshness, true}, std::pair{ProjectVocab::freshness + 1, false},
          std::pair{qint64(-3600), true}}) {
        record.lastScan = now.addSecs(-age);
        EXPECT_EQ(ProjectVocab::isFresh(record, now), fresh) << age;
    }
}

TEST(ProjectVocabRules, TooBroadIsRootHomeOrAboveTextually)
{
    const QString home = QStringLiteral("/Users/dev");
    struct Case
    {
        const char* path;
        bool broad;
    };
    // Whole components are compared, with case: /Users/developer only shares its first letters
    // with the home folder, and /users is another folder. An empty path is refused like the root.
    for (const Case c :
         {Case{"/", true}, Case{"//", true}, Case{"/Users", true}, Case{"/Users/", true},
          Case{"/Users/dev", true}, Case{"/Users/dev/", true}, Case{"", true},
          Case{"/Users/dev/src", false}, Case{"/Users/developer", false}, Case{"/opt", false},
          Case{"/users", false},
          // Textual by design: callers resolve ".." and links first.
          Case{"/Users/dev/src/..", false}}) {
        EXPECT_EQ(ProjectVocab::isTooBroad(QString::fromUtf8(c.path), home), c.broad) << c.path;
    }
    // A trailing slash on the home folder must not let the home folder itself through.
    EXPECT_TRUE(
        ProjectVocab::isTooBroad(QStringLiteral("/Users/dev"), QStringLiteral("/Users/dev/")));
}

TEST(ProjectVocabRules, ContainingRootIsTheLongestAsGiven)
{
    const QList<QString> roots{"/src/app", "/src/app/lib"};
    struct Case
    {
        QList<QString> roots;
        const char* path;
        std::optional<QString> root;
    };
    // Trailing slashes are ignored for the comparison, but the root is returned as it was given,
    // so the caller can look up its record by that exact text. A match has to end at a component:
    // /src/app does not contain /src/application.
    const Case cases[] = {
        {roots, "/src/app/lib/x", QStringLiteral("/src/app/lib")},
        {roots, "/src/app/", QStringLiteral("/src/app")},
        {roots, "/src/application", std::nullopt},
        {{"/src/app/", "/src/app"}, "/src/app", QStringLiteral("/src/app/")},
        {{"/src/app", "/src/app"}, "/src/app/x", QStringLiteral("/src/app")},
        {{"/"}, "/anything", QStringLiteral("/")},
        {{"//src/app//"}, "//src/app/x", QStringLiteral("//src/app//")},
        {{}, "/src/app", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectVocab::root(QString::fromUtf8(c.path), c.roots), c.root) << c.path;
}

TEST(ProjectVocabRules, FocusedPaneFolderFromTheSnapshot)
{
    // The focused argument is pasted in as raw JSON, so an id brings its own quotes and null
    // becomes a JSON null.
    const auto snapshot = [](const char* panes, const char* focused = "\"p2\"") {
        return QByteArray(R"({"result":{"snapshot":{"focused_pane_id":)") + focused +
               R"(,"panes":)" + panes + "}}}";
    };
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::optional<QString> folder;
    };
    // The pane is chosen first, by focused_pane_id and failing that by its focused flag, and only
    // then asked for a folder: foreground_cwd if absolute, else cwd. In the first case p2 wins by
    // id although p1 carries the flag. One element that is not an object voids the whole list,
    // even when another pane would match.
    const Case cases[] = {
        {"foreground folder of the focused id",
         snapshot(R"([{"pane_id":"p1","focused":true,"cwd":"/a"},
                      {"pane_id":"p2","foreground_cwd":"/b/fg","cwd":"/b"}])"),
         QStringLiteral("/b/fg")},
        {"relative foreground folder falls back to cwd",
         snapshot(R"([{"pane_id":"p2","foreground_cwd":"b/fg","cwd":"/b"}])"),
         QStringLiteral("/b")},
        {"chosen pane without a usable folder tries no other",
         snapshot(R"([{"pane_id":"p2","cwd":"rel"},{"pane_id":"p3","focused":true,"cwd":"/c"}])"),
         std::nullopt},
        {"unknown focused id falls back to the focused flag",
         snapshot(R"([{"pane_id":"p1","cwd":"/a"},{"pane_id":"p3","focused":true,"cwd":"/c"}])"),
         QStringLiteral("/c")},
        {"missing focused id",
         snapshot(R"([{"pane_id":"p1","focused":false,"cwd":"/a"},{"focused":true,"cwd":"/c"}])",
                  "null"),
         QStringLiteral("/c")},
        {"numeric pane id never matches",
         snapshot(R"([{"pane_id":2,"cwd":"/a"},{"focused":true,"cwd":"/c"}])", "\"2\""),
         QStringLiteral("/c")},
        {"focused as a string is not true",
         snapshot(R"([{"pane_id":"p1","focused":"true","cwd":"/a"}])", "null"), std::nullopt},
        {"one pane is no object", snapshot(R"([{"pane_id":"p2","cwd":"/b"},3])"), std::nullopt},
        {"panes not an array", snapshot(R"({"p2":{}})"), std::nullopt},
        {"no snapshot", R"({"result":{}})", std::nullopt},
        {"result not an object", R"({"result":[]})", std::nullopt},
        {"not JSON", "snapshot failed", std::nullopt},
        {"top level array", "[]", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectVocab::focusedPaneCwd(c.bytes), c.folder) << c.name;
}

TEST(ProjectVocabRules, DescendantsNewestFirstAtAnyDepth)
{
    // Each process gives its id, its parent's id and its start time. The order runs over the whole
    // subtree, not level by level: 12 and 11 tie at 200 and the higher id leads, then 13 at 150,
    // then 10 at 100.
    const QList<ProjectVocab::Proc> list{{0, 0, 0.0},     {10, 1, 100.0},  {11, 10, 200.0},
                                         {12, 10, 200.0}, {13, 11, 150.0}, {20, 2, 300.0}};
    EXPECT_EQ(ProjectVocab::descendants(1, list), QList<qint32>({12, 11, 13, 10}));
    EXPECT_EQ(ProjectVocab::descendants(10, list), QList<qint32>({12, 11, 13}));
    EXPECT_EQ(ProjectVocab::descendants(13, list), QList<qint32>());
    // The self-parented entry is no child of itself, nor of anything.
    EXPECT_EQ(ProjectVocab::descendants(0, list), QList<qint32>());
    EXPECT_EQ(ProjectVocab::descendants(1, {}), QList<qint32>());
}

TEST(ProjectVocabRules, ParentLoopEndsTheWalk)
{
    // Id 5 is listed under both 1 and 7, so the parents run 5, 6, 7 and back to 5. The walk has to
    // remember what it has taken or it would not end. Four results from three distinct ids mean
    // that an id can appear twice.
    const QList<ProjectVocab::Proc> loop{{5, 1, 1.0}, {6, 5, 2.0}, {7, 6, 3.0}, {5, 7, 4.0}};
    const QList<qint32> found = ProjectVocab::descendants(1, loop);
    EXPECT_EQ(found.size(), 4);
}
