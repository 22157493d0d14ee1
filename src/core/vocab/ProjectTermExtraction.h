#pragma once
// What one project file contributes to the scan: its items, candidate terms as spelled in
// the file, each tagged with the source that found it. Manifests give dependency names and
// the package name, code gives declared names and identifiers, Markdown documentation gives
// code spans, heading words and capitalised words inside sentences. Pure functions over
// text, callable from any thread.
#include "core/vocab/ProjectTerm.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace ProjectScan {

enum class Kind { doc, code };

// One candidate term of a file and where it was found.
struct Item
{
    QString term;
    ProjectTermSource source;

    bool operator==(const Item&) const = default;
};

// Lower-case file extensions of source code.
const QSet<QString>& codeExtensions();
// Lower-case extensions that mark a dotted word as a file name.
const QSet<QString>& fileExtensions();
// Keywords and platform names that are never a term (tested with the lower-case form).
const QSet<QString>& keywords();

// The kind of a relative path: Markdown documentation (a README, CLAUDE.md, AGENTS.md or a
// Markdown file in a "docs" folder), source code, or none.
std::optional<Kind> kind(QStringView path);

// Every item of one file, manifest items first, then those of its kind.
QList<Item> items(QStringView path, const QString& contents);
// The same items handed over one by one; a term's view is valid only during the call.
using ItemSink = std::function<void(QStringView term, ProjectTermSource source)>;
void forEachItem(QStringView path, const QString& contents, const ItemSink& sink);

// Identifiers of three or more characters, each spelling once, in order of first occurrence.
QStringList identifiers(QStringView text);
QList<QStringView> identifierViews(QStringView text);
// Declared names (each occurrence), then the names of methods declared with a receiver.
QStringList declarations(QStringView text);
QList<Item> docTerms(const QString& text, bool isTopReadme);
// False for a dotted word that looks like a file name.
bool dottedOK(QStringView word);
// Whether the word starting at UTF-16 offset `location` of the line starts a sentence.
bool sentenceStart(QStringView line, qsizetype location);
// The "name" of a package.json, without its scope.
std::optional<QString> packageName(const QString& contents);
// A package name without its npm-style scope.
QString depName(const QString& name);
// Whether the whole term has the shape every accepted term has.
bool hasTermShape(QStringView term);

} // namespace ProjectScan
