/*
 * Checks how a file's path decides whether it is read as documentation or code, and which terms
 * its text then yields. Most results are lists of items tagged with a source, which a helper
 * filters so that each source can be compared alone. The scanners for declarations and identifiers
 * are also compared with regular expressions, on chosen texts and on random ones. The remaining
 * tests go through the Markdown rules, the dotted words, the sentence starts and the names taken
 * from package manifests.
 */
#include "core/vocab/ProjectTermExtraction.h"

#include "VocabPrinters.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

using ProjectScan::Item;
using ProjectScan::Kind;

namespace {

constexpr auto docs = ProjectTermSource::docs;
constexpr auto projectName = ProjectTermSource::projectName;

// Order and repeats are kept, so a test can see that a declaration is reported twice while an
// identifier is reported once.
QStringList termsOf(const QList<Item>& items, ProjectTermSource source)
{
    QStringList result;
    for (const Item& item : items) {
        if (item.source == source) {
            result.append(item.term);
        }
    }
    return result;
}

// The patterns the hand-written matchers stand for, as a regular-expression engine with
// Unicode white space and word boundaries reads them.
QStringList regexCaptures(const QString& pattern, const QString& text, int group)
{
    // The option makes \s, \b and \w follow Unicode. Then the é in "éclass" is a word character
    // and leaves no boundary before class, and an ideographic space separates a keyword from its
    // name.
    const QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    QStringList result;
    // Matches do not overlap: the search resumes where the last one ended. "class class Foo"
    // therefore yields the name "class" and not Foo, and the hand-written scanner has to do the
    // same.
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext()) {
        result.append(it.next().captured(group));
    }
    return result;
}

} // namespace

TEST(ProjectTermExtraction, KindsOfFiles)
{
    // Names and extensions match in any case, but the minified ending does not: bundle.min.js is
    // skipped while app.min.JS still counts as code. A Markdown file needs a known name or a docs
    // folder, so notes/plan.md has no kind.
    const struct
    {
        const char* path;
        std::optional<Kind> kind;
    } cases[] = {
        {"README.md", Kind::doc},         {"pkg/readme.MDX", Kind::doc},
        {"Readme-dev.md", Kind::doc},     {"CLAUDE.md", Kind::doc},
        {"sub/AGENTS.md", Kind::doc},     {"docs/setup.md", Kind::doc},
        {"Docs/api/intro.md", Kind::doc}, {"CHANGELOG.md", std::nullopt},
        {"notes/plan.md", std::nullopt},  {"main.GO", Kind::code},
        {"app.min.JS", Kind::code},       {"bundle.min.js", std::nullopt},
        {"Makefile", std::nullopt},       {"style.css", std::nullopt},
        {"data.json", std::nullopt},      {"src/lib.rs", Kind::code},
        {"docs", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProjectScan::kind(QString::fromLatin1(c.path)), c.kind) << c.path;
    }
}

TEST(ProjectTermExtraction, ManifestItemsAndTheRootPackageName)
{
    // The scope is cut from @babel/core and @acme/widgets, while @types/node gives no dependency
    // at all. Two dependencies and the project name make the three items expected below.
    const QString json =
        R"({"name": "@acme/widgets", "dependencies": {"@types/node": "1", "@babel/core": "7", "lodash": "4"}})";
    const QList<Item> root = ProjectScan::items(u"package.json", json);
    EXPECT_EQ(termsOf(root, ProjectTermSource::dependency), QStringList({"core", "lodash"}));
    EXPECT_EQ(termsOf(root, projectName), QStringList({"widgets"}));
    EXPECT_EQ(root.size(), 3); // no code items from a JSON file
    // Only the package.json at the root names the project; the same text in a subfolder must not
    // add a second name.
    EXPECT_TRUE(termsOf(ProjectScan::items(u"web/package.json", json), projectName).isEmpty());

    // A manifest that is also code gives both.
    const QList<Item> swift = ProjectScan::items(
        u"Package.swift",
        R"(let package = Package(dependencies: [.package(url: "https://x/y/Nimble.git")])
struct Helper {})");
    EXPECT_EQ(termsOf(swift, ProjectTermSource::dependency), QStringList({"Nimble"}));
    EXPECT_EQ(termsOf(swift, ProjectTermSource::declaration), QStringList({"Helper"}));
    EXPECT_TRUE(termsOf(swift, ProjectTermSource::identifier).contains("package"));
}

TEST(ProjectTermExtraction, CodeGivesEveryDeclarationAndEachIdentifierOnce)
{
    const QList<Item> items =
        ProjectScan::items(u"srv.go", "class Foo {}\nclass Foo {}\nfunc (s *Server) Start() {}\n");
    EXPECT_EQ(termsOf(items, ProjectTermSource::declaration), QStringList({"Foo", "Foo", "Start"}));
    EXPECT_EQ(termsOf(items, ProjectTermSource::identifier),
              QStringList({"class", "Foo", "func", "Server", "Start"}));
    // Case matters, so abc and Abc both stay. The "abc" inside 9abc is found as well, as a digit
    // in front does not block a match, but it is a repeat by then.
    EXPECT_EQ(ProjectScan::identifiers(u"if x == y { a_b = ab + abc + abc } 9abc Abc"),
              QStringList({"a_b", "abc", "Abc"}));
}

// The declaration and identifier matchers are hand-written for speed: they must find what
// the patterns find, also around Unicode letters and spaces, comments, nesting and ends.
TEST(ProjectTermExtraction, HandWrittenMatchersAgreeWithThePatterns)
{
    const QString declaration = QStringLiteral(
        R"(\b(?:class|struct|enum|protocol|actor|extension|interface|trait|typealias|type|record|object|func|function|fn|fun|def)\s+([A-Za-z_][A-Za-z0-9_]*))");
    // The receiver runs to the first closing bracket, with no regard for nesting. In "func (func
    // (x) y) Z" it ends after x, so the name found is y and not Z.
    const QString goMethod = QStringLiteral(R"(\bfunc\s+\([^)]*\)\s*([A-Za-z_][A-Za-z0-9_]*))");
    QStringList texts = {
        "class Foo: Bar {}\nstruct  _Baz\tenum E{}",
        "function run() {} fun go() def  py():",
        "xclass Foo éclass Bar class2 Baz class\u3000Wide class\u00a0Nb",
        "class class Foo",
        "func (s *Server) Start() func (func (x) y) Z",
        "func (a) (b) c func  (never closed",
        "typealias T = Int; type alias = x; interface I; trait T2; record R(int a)",
        "fn main() { let classy = 1 } // type doesn't matter",
        "class",
        "func (",
        "class \n\n Foo",
        "_class Foo 1class Bar",
        "def\u2028Name func\u2029(r)M",
    };
    // And random mixes of the pieces that matter.
    const QStringList pieces = {"class", "func", "type", " ",      "\t", "\n", "(", ")",  "Foo",
                                "_x",    "9",    "é",    "\u3000", "*",  "fn", "s", "def"};
    // The fixed seed gives the same 2000 texts on each run, so a failure can be repeated. Pieces
    // are joined with nothing between them, which also forms words such as "9class" or "classFoo"
    // that test the boundaries.
    QRandomGenerator random(42);
    for (int i = 0; i < 2000; ++i) {
        QString text;
        for (int j = 0; j < 12; ++j) {
            text += pieces[random.bounded(pieces.size())];
        }
        texts.append(text);
    }
    for (const QString& text : texts) {
        EXPECT_EQ(ProjectScan::declarations(text),
                  regexCaptures(declaration, text, 1) + regexCaptures(goMethod, text, 1))
            << text.toStdString();
        QStringList expected;
        for (const QString& word :
             regexCaptures(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"), text, 0)) {
            // The pattern alone returns short words and repeats. This adds the two rules the
            // scanner applies itself: at least three characters, and only the first occurrence.
            if (word.size() >= 3 && !expected.contains(word)) {
                expected.append(word);
            }
        }
        EXPECT_EQ(ProjectScan::identifiers(text), expected) << text.toStdString();
    }
}

TEST(ProjectTermExtraction, MarkdownTerms)
{
    // Each row gives a text, whether it is the README at the top, and the terms expected as docs
    // and as the project name. In prose only capitalised words inside a sentence count, since a
    // capital at its start says nothing: in "We use Redis and Postgres. Redis is fast." only the
    // first Redis is taken. Headings are exempt, so even "with" comes through.
    const struct
    {
        const char* what;
        QString text;
        bool topReadme;
        QStringList docsTerms;
        QStringList nameTerms;
    } cases[] = {
        {"fences hide their lines, both fence lines included",
         "Use Alpha.\n```swift\nclass Hidden\n```\nthen Beta\n",
         false,
         {"Alpha", "Beta"},
         {}},
        {"an unclosed fence hides the rest", "see Alpha\n  ```\nsee Beta\n", false, {"Alpha"}, {}},
        {"code spans: one word, no file name",
         "run `npm install` or `FooKit` not `README.md`",
         false,
         {"FooKit"},
         {}},
        {"heading words are all taken",
         "## Getting Started with FooKit",
         false,
         {"Getting", "Started", "with", "FooKit"},
         {}},
        {"the top README's first title names the project",
         "# FooKit\ntext\n# Other\n",
         true,
         {"Other"},
         {"FooKit"}},
        {"a README in a folder has no title", "# FooKit\n", false, {"FooKit"}, {}},
        {"#Title without a space is no title line", "#Title\n# Name\n", true, {"Title"}, {"Name"}},
        {"capitals after a sentence start are left out",
         "We use Redis and Postgres. Redis is fast.",
         false,
         {"Redis", "Postgres"},
         {}},
        {"a list marker goes first", "- Install Foo with Bar", false, {"Foo", "Bar"}, {}},
        {"numbered lists and quotes", "12. Then Qux\n> Quote Zed", false, {"Qux", "Zed"}, {}},
        {"table bars start sentences", "| Name | Type |", false, {}, {}},
        {"an opening bracket after a start", "(Foo) is at a line start", false, {}, {}},
        {"an opening bracket inside a sentence", "see (Foo)", false, {"Foo"}, {}},
        {"addresses and link targets vanish, link texts stay",
         "go https://Example.com/Path or www.Site.org, mail Bob@Example.com.\n"
         "Read the [Guide](docs/Guide.md) first",
         false,
         {"Guide"},
         {}},
        {"dotted words",
         "try Node.js and socket.io, not Config.Json or Main.go",
         false,
         {"Node.js"},
         {}},
        {"full-width sentence ends", "終わり。Kana と Foo", false, {"Foo"}, {}},
    };
    for (const auto& c : cases) {
        // Both lists are checked for each row, so a title that went to the wrong source, or to
        // both, would show.
        const QList<Item> items = ProjectScan::docTerms(c.text, c.topReadme);
        EXPECT_EQ(termsOf(items, docs), c.docsTerms) << c.what;
        EXPECT_EQ(termsOf(items, projectName), c.nameTerms) << c.what;
    }
}

TEST(ProjectTermExtraction, DottedWords)
{
    // A dot is accepted here even when the word is no term in the end: socket.io passes this check
    // but is missing from the Markdown results, where it has no capital.
    for (const char* word : {"Node.js", "socket.io", "D3.js", "plain", "v1.2", "a..", "..."}) {
        EXPECT_TRUE(ProjectScan::dottedOK(QString::fromLatin1(word))) << word;
    }
    // File names are refused, and so are words with a capital after the dot, which is how Foo.Bar
    // and System.Collections differ from Node.js.
    for (const char* word : {"README.md", "main.go", "config.json", "index.html", "Foo.Bar",
                             "ASP.NET", "System.Collections", "Config.Json"}) {
        EXPECT_FALSE(ProjectScan::dottedOK(QString::fromLatin1(word))) << word;
    }
}

TEST(ProjectTermExtraction, SentenceStarts)
{
    // The lines that start a sentence show what may stand between its beginning and the word:
    // spaces, quotes, opening brackets, and the marks * and _. A comma does not end a sentence, a
    // table bar does.
    const struct
    {
        QString line;
        bool start;
    } cases[] = {
        {"Foo", true},
        {"a Foo", false},
        {"a. Foo", true},
        {"a: *Foo", true},
        {"a! (\"Foo", true},
        {"a? [_Foo", true},
        {"| Foo", true},
        {"a, Foo", false},
        {"\U0001F600 Foo", true}, // a surrogate counts as a space
        {"x\uFF01Foo", true},
        {"x\uFF1F Foo", true},
        {"x\u3002Foo", true},
    };
    for (const auto& c : cases) {
        // Each line ends in the three letters Foo, so size - 3 is the index of its F: 3 in "a.
        // Foo". The size counts UTF-16 units, so the emoji takes two.
        EXPECT_EQ(ProjectScan::sentenceStart(c.line, c.line.size() - 3), c.start)
            << c.line.toStdString();
    }
}

TEST(ProjectTermExtraction, PackageAndScopeNames)
{
    EXPECT_EQ(ProjectScan::packageName(R"({"name": "@acme/widgets"})"), QString("widgets"));
    EXPECT_EQ(ProjectScan::packageName(R"({"name": "plain"})"), QString("plain"));
    // A name that is not a string, a top level that is not an object and text that does not parse
    // all give no value, not an empty name.
    EXPECT_EQ(ProjectScan::packageName(R"({"name": 3})"), std::nullopt);
    EXPECT_EQ(ProjectScan::packageName(R"(["name"])"), std::nullopt);
    EXPECT_EQ(ProjectScan::packageName("{"), std::nullopt);
    // A scope is cut only when a slash follows it. Without one the text comes back unchanged, and
    // with several only the last part stays.
    EXPECT_EQ(ProjectScan::depName("@scope"), QString("@scope"));
    EXPECT_EQ(ProjectScan::depName("@"), QString("@"));
    EXPECT_EQ(ProjectScan::depName("@a/b/c"), QString("c"));
}
