/*
 * Turns the project store into JSON bytes and back, and applies the rules for entries, paths,
 * panes and processes in free functions that keep nothing between calls. decode goes from bytes to
 * document to records and stops at the first thing that does not read; store is the same walk with
 * the reason thrown away. ProjectVocabRecord reads and writes each record, and badMember runs only
 * after such a read has failed, to name the member. isTooBroad and root compare paths that are
 * first normalized and then made canonical, on both sides.
 */
#include "core/vocab/ProjectVocab.h"

#include "core/common/InternetDate.h"
#include "core/common/JsonFields.h"
#include "core/common/JsonFile.h"
#include "core/text/Graphemes.h"
#include "core/text/UserVocab.h"
#include "core/vocab/VocabText.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>

namespace ProjectVocab {

namespace {

const QString kProjects = QStringLiteral("projects");

// The path without trailing slashes; "/" and the empty text stay as they are.
QString normalized(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

// The first member of a record object that has no usable value, or none when the record
// reads. Mirrors ProjectVocabRecord::fromJson, which decides.
QString badMember(const QJsonObject& record)
{
    for (const char* key : {"root", "name"})
        if (!record.value(QLatin1String(key)).isString())
            return QLatin1String(key);
    const QJsonValue entries = record.value(QLatin1String("entries"));
    if (!entries.isArray())
        return QStringLiteral("entries");
    const QJsonArray entryArray = entries.toArray();
    for (qsizetype i = 0; i < entryArray.size(); ++i)
        if (!UserVocabEntry::fromJson(entryArray.at(i)))
            return QStringLiteral("entries[%1]").arg(i);
    if (!Json::read<QStringList>(record.value(QLatin1String("hidden"))))
        return QStringLiteral("hidden");
    // Found by elimination: with the four required members readable, the date is what fromJson
    // refused. A new check in fromJson needs its own test above, or the message names the wrong
    // member.
    return QStringLiteral("lastScan");
}

} // namespace

QString DecodeError::description() const
{
    switch (kind) {
    case Kind::empty:
        return QStringLiteral("empty file");
    case Kind::notJSON:
        return QStringLiteral("not a JSON document: ") + detail;
    case Kind::invalid:
        return QStringLiteral("unreadable member ") + detail;
    }
    return QString();
}

QByteArray fileData(const ProjectVocabStore& store)
{
    QJsonArray records;
    for (const ProjectVocabRecord& record : store.projects)
        records.append(record.toJson());
    return JsonFile::bytes(QJsonObject{{kProjects, records}}, QJsonDocument::Indented);
}

std::variant<ProjectVocabStore, DecodeError> decode(const QByteArray& fromFile)
{
    // Must come before the parser, which reports empty input as an error too; the caller would
    // then get notJSON and could not tell an empty file from a damaged one.
    if (fromFile.trimmed().isEmpty())
        return DecodeError{DecodeError::Kind::empty, {}};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(fromFile, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return DecodeError{
            DecodeError::Kind::notJSON,
            QStringLiteral("%1 at byte %2").arg(parseError.errorString()).arg(parseError.offset)};
    if (!document.isObject())
        return DecodeError{DecodeError::Kind::invalid, QStringLiteral("(document)")};
    const QJsonValue projects = document.object().value(kProjects);
    if (!projects.isArray())
        return DecodeError{DecodeError::Kind::invalid, kProjects};
    ProjectVocabStore store;
    const QJsonArray records = projects.toArray();
    store.projects.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        std::optional<ProjectVocabRecord> record = ProjectVocabRecord::fromJson(records.at(i));
        if (!record) {
            // For the third record, a number in its place gives "projects[2]", and an object whose
            // only bad member is the name gives "projects[2].name".
            const QString at = QStringLiteral("projects[%1]").arg(i);
            if (!records.at(i).isObject())
                return DecodeError{DecodeError::Kind::invalid, at};
            return DecodeError{DecodeError::Kind::invalid,
                               at + u'.' + badMember(records.at(i).toObject())};
        }
        store.projects.append(std::move(*record));
    }
    return store;
}

ProjectVocabStore store(const QByteArray& fromFile)
{
    auto decoded = decode(fromFile);
    if (auto* store = std::get_if<ProjectVocabStore>(&decoded))
        return std::move(*store);
    return {};
}

Merged merged(const QList<UserVocabEntry>& common, const QList<UserVocabEntry>& project)
{
    Merged result;
    QSet<QString> seen;
    qsizetype kept = 0;
    for (const QList<UserVocabEntry>* list : {&common, &project}) {
        for (const UserVocabEntry& entry : *list) {
            const QString key = VocabText::folded(entry.term);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            // Goes on rising once the list is full, while repeats never reach it. With a limit of
            // 50, 45 distinct common entries and 10 new project entries of which 2 repeat earlier
            // ones give kept = 53, 50 entries and dropped = 3.
            ++kept;
            if (result.entries.size() < UserVocab::maxEntries)
                result.entries.append(entry);
        }
    }
    result.dropped = std::max<qsizetype>(kept - UserVocab::maxEntries, 0);
    return result;
}

bool isFresh(const ProjectVocabRecord& record, const QDateTime& now)
{
    if (!record.lastScan)
        return false;
    // A scan dated later gives a negative difference, which passes. The bound is inclusive:
    // 1,209,600,000 ms is fresh, one millisecond more is not.
    return record.lastScan->msecsTo(now) <= freshness * 1000;
}

bool isTooBroad(const QString& path, const QString& home)
{
    const QString p = VocabText::canonical(normalized(path));
    const QString h = VocabText::canonical(normalized(home));
    // The added slash makes the match end at a folder boundary: with the home /home/me, /home is
    // too broad, while /home/m and /home/me/app are not. "/" needs the first test, since with a
    // slash added it becomes "//" and no longer matches.
    return p == u"/" || p == h || h.startsWith(p + u'/');
}

std::optional<QString> root(const QString& containing, const QList<QString>& in)
{
    const QString p = VocabText::canonical(normalized(containing));
    std::optional<QString> best;
    qsizetype bestLength = -1;
    for (const QString& r : in) {
        const QString n = VocabText::canonical(normalized(r));
        const bool qualifies =
            p == n || (n == u"/" && p.startsWith(u'/')) || p.startsWith(n + u'/');
        if (!qualifies)
            continue;
        // Measured on the root as registered, not on n: "/src/app/" counts 9 and beats "/src/app"
        // with 8 wherever it stands in the list. The strict comparison below keeps the earlier of
        // two equals.
        const qsizetype length = Graphemes::count(r);
        if (length > bestLength) {
            best = r;
            bestLength = length;
        }
    }
    return best;
}

std::optional<QString> focusedPaneCwd(const QByteArray& snapshot)
{
    const std::optional<QJsonObject> top = Json::parseObject(snapshot);
    if (!top)
        return std::nullopt;
    const QJsonValue result = top->value(QLatin1String("result"));
    if (!result.isObject())
        return std::nullopt;
    const QJsonValue inner = result.toObject().value(QLatin1String("snapshot"));
    if (!inner.isObject())
        return std::nullopt;
    const QJsonObject shot = inner.toObject();
    const std::optional<QList<QJsonObject>> panes =
        Json::read<QList<QJsonObject>>(shot.value(QLatin1String("panes")));
    if (!panes)
        return std::nullopt;

    const QJsonObject* chosen = nullptr;
    if (const std::optional<QString> focused =
            Json::read<QString>(shot.value(QLatin1String("focused_pane_id")))) {
        for (const QJsonObject& pane : *panes) {
            if (Json::read<QString>(pane.value(QLatin1String("pane_id"))) == *focused) {
                chosen = &pane;
                break;
            }
        }
    }
    // Reached when the focused id is absent, is no text or names no listed pane. A pane without a
    // readable flag compares unequal to true and is passed over.
    if (!chosen) {
        for (const QJsonObject& pane : *panes) {
            if (Json::read<bool>(pane.value(QLatin1String("focused"))) == true) {
                chosen = &pane;
                break;
            }
        }
    }
    if (!chosen)
        return std::nullopt;
    for (const char* key : {"foreground_cwd", "cwd"}) {
        const std::optional<QString> folder =
            Json::read<QString>(chosen->value(QLatin1String(key)));
        // A relative or empty foreground folder does not end the search; the pane's own cwd still
        // gets its turn.
        if (folder && folder->startsWith(u'/'))
            return folder;
    }
    return std::nullopt;
}

QList<qint32> descendants(qint32 pid, const QList<Proc>& in)
{
    // Maps a parent pid to positions in the list, so the walk and the sort reach an entry without
    // searching for its pid.
    QHash<qint32, QList<qsizetype>> children;
    for (qsizetype i = 0; i < in.size(); ++i)
        if (in[i].pid != in[i].ppid)
            children[in[i].ppid].append(i);

    // A parent loop cannot come from one reading of the process table; the visited marks
    // only keep such a list from walking forever.
    QList<bool> visited(in.size(), false);
    QList<qsizetype> found;
    // Starts from the children, so in a proper tree pid itself is not in the result, and a pid
    // without children gives an empty list.
    QList<qsizetype> pending = children.value(pid);
    while (!pending.isEmpty()) {
        const qsizetype i = pending.takeLast();
        if (visited[i])
            continue;
        visited[i] = true;
        found.append(i);
        pending.append(children.value(in[i].pid));
    }
    // The walk leaves no useful order, so the sort decides it: pid 7 started at 10.5 and pids 3
    // and 9 at 12.0 come out as 9, 3, 7.
    std::stable_sort(found.begin(), found.end(), [&in](qsizetype a, qsizetype b) {
        if (in[a].start != in[b].start)
            return in[a].start > in[b].start;
        return in[a].pid > in[b].pid;
    });
    QList<qint32> pids;
    pids.reserve(found.size());
    for (qsizetype i : found)
        pids.append(in[i].pid);
    return pids;
}

} // namespace ProjectVocab
