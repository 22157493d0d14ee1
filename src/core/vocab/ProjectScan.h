#pragma once
// The project scan: mines a software project's folder (or its listed files) for vocabulary
// within fixed budgets and returns the ranked terms. One synchronous call on the caller's
// thread; every callback is called on that thread. It keeps no state between calls.
#include "core/protocol/SessionTypes.h"
#include "core/vocab/ProjectTerm.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <limits>
#include <optional>

// The budget of one scan; the defaults are the ones the application uses.
struct ProjectScanLimits
{
    qint64 maxFiles = 5000;          // files considered after filtering and ordering
    qint64 maxFileBytes = 524288;    // a larger file is skipped; one of this size is read
    qint64 maxTotalBytes = 20971520; // the sum of the sizes of the files read
    double maxSeconds = 5.0;         // wall-clock budget from the start of the call

    bool operator==(const ProjectScanLimits&) const = default;
};

struct ProjectScanResult
{
    QList<ProjectTerm> terms; // ranked, best first, cut to the scan's limit
    qint64 filesRead = 0;     // files whose contents went to the collector
    // A budget cut the scan short, candidates were dropped to bound its memory, or the ranking
    // ended at the deadline with the best so far (cancellation does not count).
    bool partial = false;

    bool operator==(const ProjectScanResult&) const = default;
};

namespace ProjectScan {

// Terms offered for picking at once; the scan itself never cuts to it.
inline constexpr qsizetype maxTerms = 30;

using IsCommon = std::function<bool(const QString&)>;
using IsCancelled = std::function<bool()>;
using Progress = std::function<void(qint64 filesRead)>;
// Monotonic seconds; the scan measures its time budget with it. Empty: the steady clock.
using Clock = std::function<double()>;

// Folder names never entered, compared exactly.
const QSet<QString>& skipDirs();

// Scans `root`: the `listed` relative paths when given (an empty list reads nothing),
// otherwise the files found by walking it. Terms equal to an excluded entry's term or alias
// (ignoring case) or to a hidden lower-case term are left out; `isCommon` is asked at most
// twice per candidate term. `isCancelled` is polled before each walked entry and each file
// read, and through the ranking; `progress` gets the count of files read at every multiple
// of 100. The terms are the best `limit` and every acceptable term of `kept` (lower-case
// terms). The time budget covers the ranking: at the deadline, it gives the best ranked so far
// after at most `limit` more candidates.
ProjectScanResult scan(const QString& root, const std::optional<QStringList>& listed,
                       const QList<UserVocabEntry>& excluding, const QSet<QString>& hidden,
                       const IsCommon& isCommon, const ProjectScanLimits& limits = {},
                       const IsCancelled& isCancelled = {}, const Progress& progress = {},
                       qsizetype limit = std::numeric_limits<qsizetype>::max(),
                       const Clock& clock = {}, const QSet<QString>& kept = {});

// The relative paths of the regular files under `root`, parents before their contents, no
// symbolic link followed or listed, the skipDirs folders not entered.
QStringList walk(const QString& root, const IsCancelled& isCancelled);

// Whether a relative path is to be read: a manifest or a file with a kind, not a secret, not
// inside a skipped folder.
bool wants(QStringView path);
// Whether a bare file name looks like a file of credentials or keys.
bool isSecret(QStringView name);
// Reading rank of a wanted path: 0 manifests, 1 documentation, 2 the rest.
int priority(QStringView path);

} // namespace ProjectScan
