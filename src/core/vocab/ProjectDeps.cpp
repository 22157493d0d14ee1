/*
 * Extracts the names of declared dependencies from the text of a package manifest, choosing the
 * reader by file name. JSON manifests are parsed into objects, while the others are scanned by
 * line or by regular expression, taking in just the syntax needed to find names. The two TOML
 * readers share one line walker that tracks the current table, and the JSON readers share one
 * section collector. Results are plain lists in which a name may occur more than once, and a file
 * name no reader handles gives an empty list.
 */
#include "core/vocab/ProjectDeps.h"

#include "core/common/JsonFields.h"
#include "core/vocab/VocabText.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using VocabText::lines;
using VocabText::trimmed;

// Limited to ASCII on purpose of the name rule below: QChar's own letter test would also accept
// other scripts.
bool isNameStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || c == u'.' || c == u'_' || c == u'-';
}

// The package name at the start of a requirement string: ASCII letters, digits, ".", "_"
// and "-", beginning with a letter or a digit.
std::optional<QString> namePrefix(QStringView text)
{
    if (text.isEmpty() || !isNameStart(text[0])) {
        return std::nullopt;
    }
    // The first character has passed the stricter test, so the scan starts at the second.
    // "requests[security]>=2.0" stops at the bracket and gives "requests".
    qsizetype end = 1;
    while (end < text.size() && isNameChar(text[end])) {
        ++end;
    }
    return text.first(end).toString();
}

// Collects group 1 of successive matches, so a pattern passed in must put the wanted name in its
// first group.
QStringList captures(const QRegularExpression& pattern, const QString& text)
{
    QStringList result;
    if (!pattern.isValid()) {
        return result;
    }
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.hasCaptured(1)) {
            result.append(match.captured(1));
        }
    }
    return result;
}

// The contents of every string in double quotes or apostrophes, left to right.
QStringList quoted(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral(R"re(["']([^"']+)["'])re"));
    return captures(pattern, text.toString());
}

// The key of a TOML line: the text before its first "=", without the spaces, double quotes
// and apostrophes around it (tabs stay); none without "=" or when nothing is left.
std::optional<QString> tomlKey(QStringView line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
        return std::nullopt;
    }
    // Cutting at the first "=" keeps inline tables out of the key: `serde = { version = "1" }`
    // gives "serde".
    QStringView key = line.first(eq);
    auto strip = [](QChar c) { return c == u' ' || c == u'"' || c == u'\''; };
    while (!key.isEmpty() && strip(key.front())) {
        key = key.sliced(1);
    }
    while (!key.isEmpty() && strip(key.back())) {
        key.chop(1);
    }
    if (key.isEmpty()) {
        return std::nullopt;
    }
    return key.toString();
}

// Treats `chars` as a set, not as a prefix or suffix: "[ dependencies ]" stripped of "[] " gives
// "dependencies".
QStringView stripEnds(QStringView text, QStringView chars)
{
    while (!text.isEmpty() && chars.contains(text.front())) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && chars.contains(text.back())) {
        text.chop(1);
    }
    return text;
}

// The TOML line walker: table headers set the section; every other line that is not empty
// or a comment goes to `body` with the section. An array-of-tables header is no header.
void tomlLines(const QString& text, const std::function<void(QStringView, QStringView)>& body)
{
    // Stays empty until the first header, so top-level keys reach `body` with an empty section.
    QString section;
    for (QStringView raw : lines(text)) {
        const QStringView line = trimmed(raw);
        if (line.startsWith(u'[') && !line.startsWith(u"[[")) {
            section = stripEnds(line, u"[] ").toString();
            continue;
        }
        if (!line.isEmpty() && !line.startsWith(u'#')) {
            body(section, line);
        }
    }
}

// JSON text holding an object: the sorted member names of each object-valued section.
QStringList jsonSections(const QString& contents, std::initializer_list<const char16_t*> keys)
{
    // Sections follow the order of `keys`, and sorting applies within a section, not across the
    // whole result. Text that is not a JSON object gives an empty list.
    QStringList result;
    const std::optional<QJsonObject> top = Json::parseObject(contents.toUtf8());
    if (!top) {
        return result;
    }
    for (const char16_t* key : keys) {
        const QJsonValue section = top->value(QStringView(key));
        // An absent section reads as an undefined value, so it is skipped here as well.
        if (!section.isObject()) {
            continue;
        }
        QStringList names = section.toObject().keys();
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return VocabText::codePointLess(a, b);
        });
        result += names;
    }
    return result;
}

// Names stay whole, so a scoped "@scope/name" keeps its scope, unlike the vendor part in
// composer().
QStringList packageJSON(const QString& contents)
{
    return jsonSections(contents, {u"dependencies", u"devDependencies", u"peerDependencies",
                                   u"optionalDependencies"});
}

// Handles two layouts: arrays of requirement strings, where the names are inside the quotes, and
// Poetry tables, where the keys are the names. `inArray` carries an open array from one line to
// the next: "dependencies = [" sets it, the line "requests>=2" in quotes gives "requests", and "]"
// clears it.
QStringList pyproject(const QString& contents)
{
    QStringList result;
    bool inArray = false;
    auto appendPrefixes = [&](QStringView text) {
        for (const QString& item : quoted(text)) {
            if (const std::optional<QString> name = namePrefix(item)) {
                result.append(*name);
            }
        }
    };
    tomlLines(contents, [&](QStringView section, QStringView line) {
        // Must come before the key parsing, since a requirement such as "requests>=2" contains "="
        // and would be taken for a key.
        if (inArray) {
            appendPrefixes(line);
            if (line.contains(u']')) {
                inArray = false;
            }
            return;
        }
        const std::optional<QString> key = tomlKey(line);
        // Under "project" one key holds requirements; in the other two tables the keys are group
        // names chosen by the project, so any key is accepted.
        const bool arraySection =
            (section == u"project" && key == QStringLiteral("dependencies")) ||
            section == u"project.optional-dependencies" || section == u"dependency-groups";
        const qsizetype eq = line.indexOf(u'=');
        if (arraySection && eq >= 0 && line.sliced(eq + 1).contains(u'[')) {
            const QStringView after = line.sliced(eq + 1);
            // The opening line may already hold items, or the whole array, in which case `inArray`
            // stays false.
            appendPrefixes(after);
            inArray = !after.contains(u']');
            return;
        }
        // Testing both ends of the section also takes in group tables such as
        // "tool.poetry.group.dev.dependencies". The "python" key constrains the interpreter and is
        // no package.
        if (section.startsWith(u"tool.poetry") && section.endsWith(u"dependencies") && key &&
            *key != u"python") {
            result.append(*key);
        }
    });
    return result;
}

QStringList requirements(const QString& contents)
{
    QStringList result;
    for (QStringView line : lines(contents)) {
        // The comment is cut before the trim and the name test: "Django==4.2 # web" gives
        // "Django".
        const qsizetype hash = line.indexOf(u'#');
        const QStringView text = trimmed(hash >= 0 ? line.first(hash) : line);
        // Option lines such as "-r base.txt" name no package themselves.
        if (text.startsWith(u'-')) {
            continue;
        }
        if (const std::optional<QString> name = namePrefix(text)) {
            result.append(*name);
        }
    }
    return result;
}

// Makes two passes because a dependency can be a key inside a table or a table of its own. Names
// from the second pass therefore follow those from the first, whatever their order in the file.
QStringList cargo(const QString& contents)
{
    static const QStringList tables = {QStringLiteral("dependencies"),
                                       QStringLiteral("dev-dependencies"),
                                       QStringLiteral("build-dependencies")};
    QStringList result;
    tomlLines(contents, [&](QStringView section, QStringView line) {
        // Comparing the last part lets "workspace.dependencies" count as well. In
        // "dependencies.serde" the last part is "serde", so keys there, such as "version", are not
        // mistaken for packages.
        const QList<QStringView> pieces = section.split(u'.', Qt::SkipEmptyParts);
        const QStringView last = pieces.isEmpty() ? QStringView() : pieces.back();
        if (!tables.contains(last)) {
            return;
        }
        if (const std::optional<QString> key = tomlKey(line)) {
            result.append(*key);
        }
    });
    // Tables of one dependency: [dependencies.name].
    for (QStringView raw : lines(contents)) {
        const QStringView line = trimmed(raw);
        for (const QString& table : tables) {
            // The trailing dot keeps the plain "[dependencies]" header out; "[dependencies.serde]"
            // leaves "serde]", which is stripped to "serde".
            const QString prefix = u'[' + table + u'.';
            if (line.startsWith(prefix)) {
                result.append(stripEnds(line.sliced(prefix.size()), u"] ").toString());
            }
        }
    }
    return result;
}

// Accepts "v" followed by one or more ASCII digits: "v2" passes, while "v" and "v2a" do not.
bool isMajorVersion(QStringView piece)
{
    if (piece.size() < 2 || piece[0] != u'v') {
        return false;
    }
    return std::all_of(piece.begin() + 1, piece.end(),
                       [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; });
}

// Reads both the single-line and the block form of "require", reducing a module path to its last
// meaningful part: "example.com/lib/v2 v2.1.0" gives "lib".
QStringList goMod(const QString& contents)
{
    QStringList result;
    bool inBlock = false;
    for (QStringView raw : lines(contents)) {
        QStringView line = trimmed(raw);
        // Tested before the block state, so modules needed just by other modules are left out in
        // both forms.
        if (line.contains(u"// indirect")) {
            continue;
        }
        if (!inBlock) {
            // Must precede the single-line test, whose prefix "require " also matches this line
            // and would yield "(" as a name.
            if (line.startsWith(u"require (")) {
                inBlock = true;
                continue;
            }
            if (!line.startsWith(u"require ")) {
                continue;
            }
            // Drops the 8 characters of "require ", so both forms continue with the module path in
            // front.
            line = line.sliced(8);
        } else if (line.startsWith(u')')) {
            inBlock = false;
            continue;
        }
        const QList<QStringView> fields = line.split(u' ', Qt::SkipEmptyParts);
        if (fields.isEmpty() || fields[0].startsWith(u"//")) {
            continue;
        }
        QList<QStringView> pieces = fields[0].split(u'/', Qt::SkipEmptyParts);
        // A path of one part is kept even if it looks like a version, since removing it would
        // leave no name.
        if (pieces.size() >= 2 && isMajorVersion(pieces.back())) {
            pieces.removeLast();
        }
        if (!pieces.isEmpty()) { // a path of slashes only names nothing
            result.append(pieces.back().toString());
        }
    }
    return result;
}

QStringList packageSwift(const QString& contents)
{
    // Excluding ")" keeps the search for "url:" inside one call's opening arguments, so a package
    // without a URL does not borrow the next one's. The excluded class still matches line breaks,
    // so the arguments may span lines.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(\.package\s*\([^)]*?url:\s*"([^"]+)")re"),
        QRegularExpression::UseUnicodePropertiesOption);
    QStringList result;
    for (const QString& url : captures(pattern, contents)) {
        const QList<QStringView> pieces = QStringView(url).split(u'/', Qt::SkipEmptyParts);
        if (pieces.isEmpty()) {
            continue;
        }
        QStringView name = pieces.back();
        if (name.endsWith(u".git")) {
            name.chop(4);
        }
        // A last part that is just ".git" is empty after the cut and gives no name.
        if (!name.isEmpty()) {
            result.append(name.toString());
        }
    }
    return result;
}

QStringList composer(const QString& contents)
{
    QStringList result;
    for (const QString& name : jsonSections(contents, {u"require", u"require-dev"})) {
        // These are requirements on the PHP runtime and its extensions, not packages.
        if (name == u"php" || name.startsWith(u"ext-")) {
            continue;
        }
        const QList<QStringView> pieces = QStringView(name).split(u'/', Qt::SkipEmptyParts);
        // "vendor/name" becomes "name"; a key without any usable part is kept as it stands.
        result.append(pieces.isEmpty() ? name : pieces.back().toString());
    }
    return result;
}

// Follows the YAML by indentation alone: an unindented line opens or closes a section, and the
// first entry below it fixes the depth at which names are read.
QStringList pubspec(const QString& contents)
{
    static const QStringList skipped = {QStringLiteral("flutter"), QStringLiteral("flutter_test"),
                                        QStringLiteral("flutter_lints"), QStringLiteral("sdk")};
    QStringList result;
    bool inSection = false;
    qsizetype childIndent = -1; // unset
    for (QStringView line : lines(contents)) {
        const QStringView text = trimmed(line);
        // Skipped before the indent is measured, so an unindented comment or a blank line does not
        // end the section.
        if (text.isEmpty() || text.startsWith(u'#')) {
            continue;
        }
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == u' ') {
            ++indent;
        }
        if (indent == 0) {
            inSection = text == u"dependencies:" || text == u"dev_dependencies:";
            // Reset because the next section may use a different indent.
            childIndent = -1;
            continue;
        }
        const qsizetype colon = text.indexOf(u':');
        if (!inSection || colon < 0) {
            continue;
        }
        if (childIndent < 0) {
            childIndent = indent;
        }
        // Deeper lines describe a dependency: with "http:" at indent 2, a "version:" at indent 4
        // is not taken as a name.
        if (indent == childIndent) {
            const QStringView name = text.first(colon);
            if (!skipped.contains(name)) {
                result.append(name.toString());
            }
        }
    }
    return result;
}

// Multiline mode anchors "^" at line starts, so a line commented out with "#" does not match. The
// capture stops at "/", reducing a subspec such as "Name/Core" to "Name".
const QRegularExpression& podPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"re(^\s*pod\s+["']([^"'/]+))re"),
                                            QRegularExpression::MultilineOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& gemPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"re(^\s*gem\s+["']([^"'/]+))re"),
                                            QRegularExpression::MultilineOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Takes the middle of a "group:name:version" coordinate: `implementation("com.acme:lib:1.0")`
// gives "lib". A quote must follow the configuration word directly or after a bracket, so
// `implementation(project(":core"))` does not match.
const QRegularExpression& gradlePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(\b(?:implementation|api|compileOnly|runtimeOnly|testImplementation|)re"
                       R"re(androidTestImplementation|kapt|ksp|annotationProcessor)\s*\(?\s*)re"
                       R"re(["'][^:"']+:([^:"']+))re"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Include has to be the first attribute after the element name for a match.
const QRegularExpression& csprojPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(<PackageReference\s+Include\s*=\s*"([^"]+)")re"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

QStringList moreNames(QStringView file, const QString& contents)
{
    if (file == u"Package.swift") {
        return packageSwift(contents);
    }
    if (file == u"Podfile") {
        return captures(podPattern(), contents);
    }
    if (file == u"Gemfile") {
        return captures(gemPattern(), contents);
    }
    if (file == u"composer.json") {
        return composer(contents);
    }
    if (file == u"pubspec.yaml") {
        return pubspec(contents);
    }
    if (file == u"build.gradle" || file == u"build.gradle.kts") {
        return captures(gradlePattern(), contents);
    }
    // Project files have names of their own, so the suffix decides here instead of the whole name.
    if (file.endsWith(u".csproj")) {
        return captures(csprojPattern(), contents);
    }
    return {};
}

} // namespace

namespace ProjectDeps {

const QStringList& files()
{
    static const QStringList names = {
        QStringLiteral("package.json"), QStringLiteral("pyproject.toml"),
        QStringLiteral("requirements.txt"), QStringLiteral("Cargo.toml"), QStringLiteral("go.mod")};
    return names;
}

// Holds fixed names alone; ".csproj" files are recognised by suffix in isDependencyFile(). A name
// added here also needs a branch in moreNames(), or the file would be accepted and yield nothing.
const QStringList& moreFiles()
{
    static const QStringList names = {
        QStringLiteral("Package.swift"),   QStringLiteral("Podfile"),
        QStringLiteral("Gemfile"),         QStringLiteral("composer.json"),
        QStringLiteral("pubspec.yaml"),    QStringLiteral("build.gradle"),
        QStringLiteral("build.gradle.kts")};
    return names;
}

bool isDependencyFile(QStringView name)
{
    return files().contains(name) || moreFiles().contains(name) || name.endsWith(u".csproj");
}

// Expects a bare file name: the comparisons are exact and case-sensitive, so "sub/go.mod" gives an
// empty list.
QStringList names(QStringView file, const QString& contents)
{
    if (file == u"package.json") {
        return packageJSON(contents);
    }
    if (file == u"pyproject.toml") {
        return pyproject(contents);
    }
    if (file == u"requirements.txt") {
        return requirements(contents);
    }
    if (file == u"Cargo.toml") {
        return cargo(contents);
    }
    if (file == u"go.mod") {
        return goMod(contents);
    }
    return moreNames(file, contents);
}

} // namespace ProjectDeps
