/*
 * Drives the in-memory list of project records and its JSON file form. The store tests change
 * records through add, update, hide and remove, which look a record up by its root. The file tests
 * send a store through fileData and back through store, which turns a fault into an empty store,
 * while decode keeps the reason. Two fixture records, one scanned and one not, serve both groups,
 * and whole stores are compared by value.
 */
#include "core/vocab/ProjectVocab.h"
#include "core/vocab/ProjectVocabStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "VocabPrinters.h"

#include <gtest/gtest.h>

namespace {

// Has no milliseconds, because the file holds whole seconds and a round trip could not otherwise
// compare equal.
const QDateTime kScan(QDate(2025, 6, 2), QTime(14, 5, 9), Qt::UTC);

// Holds non-ASCII text, a slash and an entry without aliases, so the exact-form test covers plain
// UTF-8, the escaped slash and the empty array in one record.
ProjectVocabRecord app()
{
    return ProjectVocabRecord{
        QStringLiteral("/src/app"),
        QStringLiteral("app"),
        {UserVocabEntry{QStringLiteral("Supabase"),
                        {QStringLiteral("수파베이스"), QStringLiteral("a/b")}},
         UserVocabEntry{QStringLiteral("Redis"), {}}},
        {QStringLiteral("webpack")},
        kScan};
}

ProjectVocabRecord neverScanned()
{
    return ProjectVocabRecord{QStringLiteral("/srv/x"), QStringLiteral("x"), {}, {}, std::nullopt};
}

// Joins root and name, so that one comparison checks the order, the number of records and the
// names derived from the roots.
QStringList roots(const ProjectVocabStore& store)
{
    QStringList out;
    for (const ProjectVocabRecord& record : store.projects)
        out.append(record.root + u'=' + record.name);
    return out;
}

// decode returns a variant, and get_if gives a null pointer when it holds a store instead of an
// error. A result of nullopt therefore means the bytes were decoded.
std::optional<ProjectVocab::DecodeError> errorOf(const QByteArray& bytes)
{
    auto decoded = ProjectVocab::decode(bytes);
    if (auto* error = std::get_if<ProjectVocab::DecodeError>(&decoded))
        return *error;
    return std::nullopt;
}

} // namespace

TEST(ProjectVocabStore, AddKeepsOneRecordPerExactRootAndNamesItByTheLastComponent)
{
    ProjectVocabStore store;
    store.add(QStringLiteral("/src/app"));
    store.add(QStringLiteral("/src/app"));
    // A trailing slash makes this a separate root, since roots are not cleaned before they are
    // compared. The name still skips the slash and is app for both, while the bare root below is
    // named by itself.
    store.add(QStringLiteral("/src/app/"));
    store.add(QStringLiteral("/"));
    store.add(QStringLiteral("plain"));
    // é written precomposed and decomposed is the same root.
    store.add(QStringLiteral("/src/caf\u00e9"));
    // The two spellings differ as QStrings, so the lookup has to compare them in a normalised
    // form. The record added first keeps its own spelling.
    store.add(QStringLiteral("/src/cafe\u0301"));
    EXPECT_EQ(roots(store), QStringList({"/src/app=app", "/src/app/=app", "/=/", "plain=plain",
                                         QStringLiteral("/src/caf\u00e9=caf\u00e9")}));
    const ProjectVocabRecord& added = store.projects.first();
    EXPECT_TRUE(added.entries.isEmpty());
    EXPECT_TRUE(added.hidden.isEmpty());
    EXPECT_EQ(added.lastScan, std::nullopt);
}

TEST(ProjectVocabStore, DuplicateRootsFromAFileUpdateTheFirstAndRemoveAll)
{
    // add would refuse the second copy of the root, so the records are put in directly, as a file
    // with duplicates would deliver them. The different name given to the last one shows which
    // copy update reaches.
    ProjectVocabStore store{{neverScanned(), app(), app()}};
    store.projects[2].name = QStringLiteral("second");
    store.update(QStringLiteral("/src/app"),
                 [](ProjectVocabRecord& record) { record.name = QStringLiteral("changed"); });
    EXPECT_EQ(store.projects[1].name, "changed");
    EXPECT_EQ(store.projects[2].name, "second");
    EXPECT_EQ(store.record(QStringLiteral("/src/app"))->name, "changed");

    // For a root without a record the callback is not run and no record is made. The trailing
    // slash is enough to miss.
    bool applied = false;
    store.update(QStringLiteral("/src/app/"), [&](ProjectVocabRecord&) { applied = true; });
    EXPECT_FALSE(applied);
    EXPECT_EQ(store.record(QStringLiteral("/src/app/")), std::nullopt);

    // Unlike update, which stops at the first match, remove takes out both copies. Otherwise the
    // second would surface as the project's record after the first had gone.
    store.remove(QStringLiteral("/src/app"));
    EXPECT_EQ(store, ProjectVocabStore{{neverScanned()}});
    store.remove(QStringLiteral("/nowhere"));
    EXPECT_EQ(store, ProjectVocabStore{{neverScanned()}});
}

TEST(ProjectVocabStore, HideLowerCasesOnceAndNeedsARecord)
{
    ProjectVocabStore store{{neverScanned()}};
    store.hide(QStringLiteral("MyTerm"), QStringLiteral("/srv/x"));
    store.hide(QStringLiteral("myterm"), QStringLiteral("/srv/x"));
    // Lower-casing has to cover letters outside ASCII: ÉCOLE is stored as école.
    store.hide(QStringLiteral("ÉCOLE"), QStringLiteral("/srv/x"));
    // No record has this root, so the word is discarded and the size stays at 1.
    store.hide(QStringLiteral("Other"), QStringLiteral("/srv/y"));
    EXPECT_EQ(store.projects.first().hidden, QStringList({"myterm", "école"}));
    EXPECT_EQ(store.projects.size(), 1);
}

TEST(ProjectVocabFile, WritesTheExactFormAndReadsItBackByteForByte)
{
    const ProjectVocabStore store{{app(), neverScanned()}};
    const QByteArray bytes = ProjectVocab::fileData(store);
    // Keys stand in alphabetical order, slashes are escaped, empty arrays still take two lines,
    // and lastScan is left out when there was no scan. QJsonDocument writes slashes bare, so its
    // output alone would not match this text.
    EXPECT_EQ(bytes.toStdString(), R"({
    "projects": [
        {
            "entries": [
                {
                    "aliases": [
                        "수파베이스",
                        "a\/b"
                    ],
                    "term": "Supabase"
                },
                {
                    "aliases": [
                    ],
                    "term": "Redis"
                }
            ],
            "hidden": [
                "webpack"
            ],
            "lastScan": "2025-06-02T14:05:09Z",
            "name": "app",
            "root": "\/src\/app"
        },
        {
            "entries": [
            ],
            "hidden": [
            ],
            "name": "x",
            "root": "\/srv\/x"
        }
    ]
}
)");
    const ProjectVocabStore read = ProjectVocab::store(bytes);
    EXPECT_EQ(read, store);
    EXPECT_EQ(ProjectVocab::fileData(read), bytes);
}

TEST(ProjectVocabFile, ScanTimesLoseTheirFractionOnTheWayThroughTheFile)
{
    ProjectVocabRecord record = app();
    // The time 14:05:09.750 is cut to 14:05:09, not rounded up to 14:05:10.
    record.lastScan = kScan.addMSecs(750);
    const ProjectVocabStore read = ProjectVocab::store(ProjectVocab::fileData({{record}}));
    EXPECT_EQ(read.projects.first().lastScan, kScan);
}

TEST(ProjectVocabFile, ReadersAcceptOtherSpacingPlainSlashesNullDatesAndExtraKeys)
{
    // Unknown keys are skipped in the document, the record and the entry alike. A null lastScan
    // reads the same as a missing one.
    const QByteArray bytes = R"({"extra":1,"projects":[{"root":"/src/app","name":"app",
        "entries":[{"term":"Redis","aliases":["레디스"],"note":true}],"hidden":[],
        "lastScan":null,"more":{}}]})";
    const ProjectVocabStore expected{
        {ProjectVocabRecord{QStringLiteral("/src/app"),
                            QStringLiteral("app"),
                            {UserVocabEntry{QStringLiteral("Redis"), {QStringLiteral("레디스")}}},
                            {},
                            std::nullopt}}};
    EXPECT_EQ(ProjectVocab::store(bytes), expected);
    EXPECT_EQ(ProjectVocab::store(R"({"projects":[]})"), ProjectVocabStore{});
}

// One bad record loses every project in the plain reader; decode says what was wrong, so
// the file's owner can keep the file before its next save overwrites it.
TEST(ProjectVocabFile, AnyFaultGivesTheEmptyStoreAndDecodeTellsWhy)
{
    using Kind = ProjectVocab::DecodeError::Kind;
    const QJsonObject good = app().toJson().toObject();
    // The intact record comes first and the spoiled one second, so the expected details point at
    // projects[1] and show that the index is counted from zero.
    const auto document = [&](const QJsonObject& second) {
        return QJsonDocument(QJsonObject{{"projects", QJsonArray{good, second}}}).toJson();
    };
    const auto without = [&](const char* key) {
        QJsonObject spoiled = good;
        spoiled.remove(QLatin1String(key));
        return document(spoiled);
    };
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject spoiled = good;
        spoiled.insert(QLatin1String(key), value);
        return document(spoiled);
    };
    struct Case
    {
        const char* name;
        QByteArray bytes;
        Kind kind;
        QString detail; // empty: not compared
    };
    // The detail names the innermost place the decoder reports: a missing key of a record is named
    // itself, but an entry without aliases is reported as the entry, and a number in hidden as the
    // whole list.
    const Case cases[] = {
        {"no bytes", "", Kind::empty, ""},
        {"white space only", " \n\t", Kind::empty, ""},
        {"not JSON", "{\"projects\": [", Kind::notJSON, ""},
        {"an array", "[]", Kind::invalid, "(document)"},
        {"only {}", "{}", Kind::invalid, "projects"},
        {"projects not an array", R"({"projects":{}})", Kind::invalid, "projects"},
        {"record not an object",
         QJsonDocument(QJsonObject{{"projects", QJsonArray{good, 7}}}).toJson(), Kind::invalid,
         "projects[1]"},
        {"no root", without("root"), Kind::invalid, "projects[1].root"},
        {"no name", without("name"), Kind::invalid, "projects[1].name"},
        {"no entries", without("entries"), Kind::invalid, "projects[1].entries"},
        {"no hidden", without("hidden"), Kind::invalid, "projects[1].hidden"},
        {"hidden holds a number", with("hidden", QJsonArray{1}), Kind::invalid,
         "projects[1].hidden"},
        {"entry without aliases", with("entries", QJsonArray{QJsonObject{{"term", "a"}}}),
         Kind::invalid, "projects[1].entries[0]"},
        {"fractional seconds", with("lastScan", "2025-06-02T14:05:09.5Z"), Kind::invalid,
         "projects[1].lastScan"},
        {"date as a number", with("lastScan", 1), Kind::invalid, "projects[1].lastScan"},
        {"date without zone", with("lastScan", "2025-06-02T14:05:09"), Kind::invalid,
         "projects[1].lastScan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProjectVocab::store(c.bytes), ProjectVocabStore{});
        const auto error = errorOf(c.bytes);
        // Stops the test here when there is no error, since the next lines dereference the
        // optional.
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind, c.kind);
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(error->detail, c.detail);
        }
        EXPECT_FALSE(error->description().isEmpty());
    }
    // Controls for the table: the unspoiled document decodes, so each fault above comes from its
    // one change. A numeric zone offset is accepted as well as Z.
    EXPECT_EQ(errorOf(document(good)), std::nullopt);
    EXPECT_EQ(errorOf(with("lastScan", "2025-06-02T16:05:09+02:00")), std::nullopt);
}
