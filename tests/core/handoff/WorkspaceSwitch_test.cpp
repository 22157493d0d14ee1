/*
 * Switching to a workspace is tested step by step: read the list, join local and remote entries
 * into one sidebar, find the target's index, count the steps round the list and turn them into
 * keys. Terminal titles of the form "host: label" tell where the user is and whether the target
 * shows. Positions are indexes into the whole sidebar, so one and the same list has to serve for
 * finding, locating and stepping.
 */
#include "core/handoff/WorkspaceSwitch.h"

#include <gtest/gtest.h>

namespace {

using namespace WorkspaceSwitch;

SidebarWorkspace local(const char* id, const char* label)
{
    return {std::nullopt, id, label};
}
SidebarWorkspace remote(const char* machine, const char* id, const char* label)
{
    return {QString::fromUtf8(machine), id, label};
}

TEST(WorkspaceSwitch, ListIsOrderedByNumberWithUnnumberedLast)
{
    // Equal numbers keep their input order, as b and b2 do. A missing number and the string "0"
    // both count as unnumbered. Without a label the id takes its place, and the entry whose id is
    // not a string is dropped.
    const QByteArray json = R"({"result":{"workspaces":[
        {"workspace_id":"c","number":3,"label":"Three"},
        {"workspace_id":"n","label":"None"},
        {"workspace_id":"a","number":1},
        {"workspace_id":7,"number":0,"label":"skipped"},
        {"workspace_id":"b","number":2,"label":"Two"},
        {"workspace_id":"b2","number":2,"label":"Two again"},
        {"workspace_id":"x","number":"0","label":"string number"}]}})";
    const QList<Pair> expected{{"a", "a"},     {"b", "Two"},  {"b2", "Two again"},
                               {"c", "Three"}, {"n", "None"}, {"x", "string number"}};
    EXPECT_EQ(workspaces(json), expected);
    // Input without an array at result.workspaces, or with elements that are no objects, gives an
    // empty list and no error.
    for (const QByteArray& bad : {QByteArray("not json"), QByteArray(R"({"workspaces":[]})"),
                                  QByteArray(R"({"result":{"workspaces":{}}})"),
                                  QByteArray(R"({"result":{"workspaces":[1]}})"), QByteArray()})
        EXPECT_TRUE(workspaces(bad).isEmpty()) << bad.constData();
}

TEST(WorkspaceSwitch, SidebarPutsLocalFirstThenRemotesInOrder)
{
    const QList<SidebarWorkspace> expected{local("w", "web"), remote("studio", "s1", "api"),
                                           remote("build", "b1", "api")};
    // Remotes keep the order given: studio stays ahead of build, although build sorts first by
    // name.
    EXPECT_EQ(order({{"w", "web"}}, {{"studio", {{"s1", "api"}}}, {"build", {{"b1", "api"}}}}),
              expected);
}

TEST(WorkspaceSwitch, FindPrefersIdThenOneExactLabelThenOneSubstring)
{
    const QList<SidebarWorkspace> sidebar{local("api-docs", "Docs"),
                                          local("web", "Site"),
                                          local("x1", "api"),
                                          local("x2", "API-docs"),
                                          local("x3", "web1"),
                                          local("x4", "web2"),
                                          remote("studio", "s1", "Studio Only"),
                                          remote("studio", "s2", "api")};
    // Names are trimmed and compared without case, and only among the entries of the machine asked
    // for, where nullopt means local. The result is an index into the whole sidebar, 7 for
    // studio's api, not a place within that machine. Several partial matches give nothing rather
    // than a guess.
    struct Case
    {
        const char* name;
        std::optional<QString> machine;
        std::optional<qsizetype> expected;
    } cases[] = {
        {"Web", std::nullopt, 1},            // the id wins over labels containing it
        {" \tapi ", std::nullopt, 2},        // exact label among "api" and "api-docs"
        {"doc", std::nullopt, std::nullopt}, // "Docs" and "API-docs" both contain it
        {"site", std::nullopt, 1},
        {"web1", std::nullopt, 4},
        {"studio only", std::nullopt, std::nullopt}, // remote entries need their machine
        {"api", QString("studio"), 7},
        {"docs", QString("studio"), std::nullopt}, // never a local entry
        {"", std::nullopt, std::nullopt},
        {" \t", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(c.name, c.machine, sidebar), c.expected) << c.name;
    EXPECT_EQ(find("web", std::nullopt, {local("a", "web1"), local("b", "web2")}), std::nullopt);
}

TEST(WorkspaceSwitch, StepsTakeTheShortWayRoundAndTiesGoDown)
{
    // Positive counts go down, negative ones up. From 0 to 3 of 4 is three down or one up, so -1;
    // from 0 to 2 is two either way, so 2. A count of zero or less gives 0.
    struct Case
    {
        int from, to, count, expected;
    } cases[] = {{0, 3, 4, -1}, {3, 0, 4, 1}, {0, 2, 4, 2}, {1, 1, 4, 0}, {0, 0, 0, 0},
                 {2, 0, -1, 0}, {0, 1, 2, 1}, {4, 1, 5, 2}, {1, 4, 5, -2}};
    for (const Case& c : cases)
        EXPECT_EQ(steps(c.from, c.to, c.count), c.expected)
            << c.from << "->" << c.to << " of " << c.count;
}

TEST(WorkspaceSwitch, TitleTellsHostAndWhetherTheTargetShows)
{
    // The host ends at the first colon followed by a space; a colon alone does not mark one.
    EXPECT_EQ(host("build-box: api: x"), QString("build-box"));
    EXPECT_EQ(host("build-box:api"), std::nullopt);

    const SidebarWorkspace localApi = local("a", "api");
    const SidebarWorkspace remoteApi = remote("build", "b", "API");
    // A title without a host can confirm only a local target. For a remote one the host must not
    // be the local one, and must fit the hint if there is one: "build" accepts "build-box",
    // "studio" does not. Hosts and labels are compared without case.
    struct Case
    {
        const char* title;
        SidebarWorkspace target;
        std::optional<QString> hint;
        bool expected;
    } cases[] = {
        {"MacBook: api", localApi, std::nullopt, true},
        {"MacBook: api", remoteApi, std::nullopt, false},
        {"api", localApi, std::nullopt, true},
        {"api", remoteApi, std::nullopt, false},
        {"build-box: api", remoteApi, QString("build"), true},
        {"build-box: api", remoteApi, std::nullopt, true},
        {"build-box: api", remoteApi, QString("studio"), false},
        {"build-box: api", localApi, std::nullopt, false},
        {"MacBook: web", localApi, std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reached(c.title, c.target, "macbook", c.hint), c.expected)
            << c.title << " / " << c.target.label.toStdString();
}

TEST(WorkspaceSwitch, HostHintIsTheShortHostOfAnSshTarget)
{
    // The part after the last @ is taken up to its first dot. An empty part is passed over, so
    // "me@" gives "me".
    struct Case
    {
        const char* target;
        std::optional<QString> expected;
    } cases[] = {{"me@build-box.lan", QString("build-box")},
                 {"build-box", QString("build-box")},
                 {"me@", QString("me")},
                 {"@", QString("@")},
                 {"a@b@host.x", QString("host")},
                 {"...", std::nullopt},
                 {"", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(hostHint(c.target), c.expected) << c.target;
}

TEST(WorkspaceSwitch, AmbiguityDirectFocusAndCurrentPosition)
{
    const QList<SidebarWorkspace> sidebar{
        local("l1", "api"), local("l2", "web"), remote("studio", "s1", "API"),
        remote("build", "b1", "api"), remote("build", "b2", "docs")};
    // studio and build both have this label, differing only in case, which makes it ambiguous for
    // the local entry at index 0 as well.
    EXPECT_TRUE(labelIsAmbiguousAcrossMachines(sidebar[2], sidebar));
    EXPECT_TRUE(labelIsAmbiguousAcrossMachines(sidebar[0], sidebar));
    EXPECT_FALSE(labelIsAmbiguousAcrossMachines(sidebar[4], sidebar));
    EXPECT_FALSE(labelIsAmbiguousAcrossMachines(sidebar[1], sidebar)); // locals never count

    // Direct focus needs a local target and a title whose host is this computer; a title that
    // names no host is not enough.
    EXPECT_TRUE(canFocusDirectly(sidebar[1], QString("Laptop: api"), "laptop"));
    EXPECT_FALSE(canFocusDirectly(sidebar[1], QString("api"), "laptop"));
    EXPECT_FALSE(canFocusDirectly(sidebar[1], std::nullopt, "laptop"));
    EXPECT_FALSE(canFocusDirectly(sidebar[1], QString("studio: api"), "laptop"));
    EXPECT_FALSE(canFocusDirectly(sidebar[2], QString("laptop: api"), "laptop"));

    // The focused id counts only while the title shows the local host. Unlike in find, its case
    // must match, and it must belong to a local entry, so "L2" and the remote "b1" give nothing.
    EXPECT_EQ(current(QString("laptop: web"), "laptop", QString("l2"), sidebar), 1);
    EXPECT_EQ(current(QString("laptop: web"), "laptop", QString("L2"), sidebar), std::nullopt);
    EXPECT_EQ(current(QString("laptop: web"), "laptop", QString("b1"), sidebar), std::nullopt);
    EXPECT_EQ(current(QString("studio: web"), "laptop", QString("l2"), sidebar), std::nullopt);
    EXPECT_EQ(current(QString("laptop: web"), "laptop", std::nullopt, sidebar), std::nullopt);
    EXPECT_EQ(current(std::nullopt, "laptop", QString("l2"), sidebar), std::nullopt);
}

TEST(WorkspaceSwitch, KeysArePickerStepsAndEnter)
{
    const PlexoKeys::Bindings bindings = *PlexoKeys::bindings(std::nullopt);
    const KeyStroke ctrlB{11, true}, w{13}, up{126}, down{125};
    // The sign picks the up or down key, the size says how often it is sent. Zero steps still open
    // the picker and confirm with Enter.
    EXPECT_EQ(keys(-2, bindings), (QList<KeyStroke>{ctrlB, w, up, up, KeyStroke::enter}));
    EXPECT_EQ(keys(1, bindings), (QList<KeyStroke>{ctrlB, w, down, KeyStroke::enter}));
    EXPECT_EQ(keys(0, bindings), (QList<KeyStroke>{ctrlB, w, KeyStroke::enter}));
}

TEST(WorkspaceSwitch, TerminalsAreKnownByExactIdentifier)
{
    EXPECT_TRUE(terminalBundleIDs().contains("com.apple.Terminal"));
    EXPECT_FALSE(terminalBundleIDs().contains("com.apple.terminal"));
    EXPECT_TRUE(terminalBundleIDs().contains("xterm"));
    EXPECT_FALSE(terminalBundleIDs().contains("org.gnome.TextEditor"));
}

} // namespace
