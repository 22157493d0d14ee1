#pragma once
// The file form of the project store ("projects.json") and the rules around it: which
// entries a dictation sends, when a scan is fresh, which folders may be projects and which
// project holds a folder, and how a terminal's working folder is found.
#include "core/vocab/ProjectVocabStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace ProjectVocab {

// ---- The file ----------------------------------------------------------------------------

// Why the bytes of a file are no store.
struct DecodeError
{
    enum class Kind {
        empty,   // no bytes at all, or only white space: nothing to keep
        notJSON, // detail: the parser's message and the byte offset
        invalid, // detail: where the first unreadable member is ("projects[2].hidden")
    };
    Kind kind = Kind::invalid;
    QString detail;

    QString description() const;
    bool operator==(const DecodeError&) const = default;
};

// Pretty-printed, keys sorted, "/" written as \/, dates in whole UTC seconds. Always
// succeeds with these values.
QByteArray fileData(const ProjectVocabStore& store);

// The store of a file, or why there is none; a store is taken whole or not at all. The
// owner of the file uses the reason to keep an unreadable file before its next save.
std::variant<ProjectVocabStore, DecodeError> decode(const QByteArray& fromFile);

// The store of a file; any failure gives the empty store.
ProjectVocabStore store(const QByteArray& fromFile);

// ---- Rules -------------------------------------------------------------------------------

// How long a scan stays fresh: 14 days.
inline constexpr qint64 freshness = 1'209'600;

struct Merged
{
    QList<UserVocabEntry> entries; // at most UserVocab::maxEntries
    qsizetype dropped = 0;         // distinct entries beyond those

    bool operator==(const Merged&) const = default;
};

// The common list, then the project's entries, each left out when an earlier kept entry has
// the same term ignoring case (the first wins whole, aliases included), cut to 50.
Merged merged(const QList<UserVocabEntry>& common, const QList<UserVocabEntry>& project);

// Scanned at most `freshness` seconds before now (a scan dated after now is fresh).
bool isFresh(const ProjectVocabRecord& record, const QDateTime& now);

// "/", the home folder, or a folder above it. Textual only: "..", "~" and symbolic links are
// not resolved, so callers hand in a resolved path (a link to "/" passes otherwise).
bool isTooBroad(const QString& path, const QString& home);

// The registered root equal to the folder or containing it, the longest as given
// (trailing slashes counted); on equal length the earlier one.
std::optional<QString> root(const QString& containing, const QList<QString>& in);

// The working folder of the focused pane in the terminal multiplexer's snapshot output:
// its foreground program's folder, else its own; absolute paths only.
std::optional<QString> focusedPaneCwd(const QByteArray& snapshot);

// One process of a process list.
struct Proc
{
    qint32 pid = 0;
    qint32 ppid = 0;  // the parent
    double start = 0; // seconds since 1970, with fraction

    bool operator==(const Proc&) const = default;
};

// Every process below `pid` in the list's parent tree (entries that are their own parent
// are ignored), the latest start first, a tie going to the higher pid.
QList<qint32> descendants(qint32 pid, const QList<Proc>& in);

} // namespace ProjectVocab
