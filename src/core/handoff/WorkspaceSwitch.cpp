/*
 * Decides where a workspace sits in the picker, how to get there and whether the window title
 * shows it. The JSON list becomes ordered pairs, which are joined with the remote ones into one
 * sidebar; find then turns a name into an index in that list. The current index and the target
 * index feed steps, whose signed result keys turns into strokes. Since indexes are plain
 * positions, they hold only for the sidebar they were taken from. The functions share no changing
 * state and report a doubtful case as an empty optional, an empty list or false.
 */
#include "core/handoff/WorkspaceSwitch.h"

#include "core/common/JsonFields.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace WorkspaceSwitch {

namespace {

// Strips spaces and tabs only, so other white space stays part of the name. Text made up entirely
// of blanks yields an empty string, which find rejects.
QString trimmedBlanks(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

const QSet<QString>& terminalBundleIDs()
{
    static const QSet<QString> ids{
        // the published identifiers
        QStringLiteral("com.mitchellh.ghostty"),
        QStringLiteral("com.googlecode.iterm2"),
        QStringLiteral("com.apple.Terminal"),
        QStringLiteral("com.github.wez.wezterm"),
        QStringLiteral("net.kovidgoyal.kitty"),
        QStringLiteral("org.alacritty"),
        // the desktop-entry ids of the same terminals on Linux, and of the common ones there
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("kitty"),
        QStringLiteral("Alacritty"),
        QStringLiteral("org.gnome.Terminal"),
        QStringLiteral("org.gnome.Console"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("xterm"),
        QStringLiteral("debian-xterm"),
        QStringLiteral("debian-uxterm"),
        QStringLiteral("XTerm"), // the window class, where no entry names the window
        QStringLiteral("UXTerm"),
        QStringLiteral("foot"),
        QStringLiteral("footclient"),
        QStringLiteral("com.gexperts.Tilix"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("org.xfce.terminal"),
    };
    return ids;
}

// A fault in the structure, including one list element that is not an object, empties the whole
// result. An object without a readable id is merely skipped, because nothing could address it.
QList<Pair> workspaces(const QByteArray& listJson)
{
    const std::optional<QJsonObject> root = Json::parseObject(listJson);
    if (!root)
        return {};
    const auto result = Json::read<QJsonObject>(root->value(u"result"));
    if (!result)
        return {};
    const auto list = Json::read<QJsonArray>(result->value(u"workspaces"));
    if (!list)
        return {};
    struct Triple
    {
        qint64 number;
        QString id, label;
    };
    QList<Triple> triples;
    for (const QJsonValue& element : *list) {
        if (!element.isObject())
            return {};
        const QJsonObject workspace = element.toObject();
        const auto id = Json::read<QString>(workspace.value(u"workspace_id"));
        if (!id)
            continue;
        const auto number = Json::read<qint64>(workspace.value(u"number"));
        const auto label = Json::read<QString>(workspace.value(u"label"));
        // A missing number becomes the largest value and so sorts last, and a missing label falls
        // back to the id. Numbers 2, none and 1 come out as 1, 2, none.
        triples.push_back(
            {number.value_or(std::numeric_limits<qint64>::max()), *id, label.value_or(*id)});
    }
    // The sort must be stable so that entries with equal or missing numbers keep the order of the
    // list.
    std::stable_sort(triples.begin(), triples.end(),
                     [](const Triple& a, const Triple& b) { return a.number < b.number; });
    QList<Pair> pairs;
    for (const Triple& t : triples)
        pairs.push_back({t.id, t.label});
    return pairs;
}

QList<SidebarWorkspace> order(const QList<Pair>& local, const QList<Remote>& remotes)
{
    // The position in this list is what steps counts with, so the local block has to come first
    // and the remotes must follow in the order given.
    QList<SidebarWorkspace> sidebar;
    for (const auto& [id, label] : local)
        sidebar.push_back({std::nullopt, id, label});
    for (const Remote& remote : remotes)
        for (const auto& [id, label] : remote.workspaces)
            sidebar.push_back({remote.machine, id, label});
    return sidebar;
}

std::optional<qsizetype> find(const QString& name, const std::optional<QString>& machine,
                              const QList<SidebarWorkspace>& sidebar)
{
    // An empty query has to be refused here, since every label contains the empty string and a
    // lone candidate would match by accident.
    const QString query = trimmedBlanks(name).toLower();
    if (query.isEmpty())
        return std::nullopt;
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < sidebar.size(); ++i)
        if (sidebar[i].machine == machine)
            candidates.push_back(i);
    // Ids take precedence over labels, so a name that is one entry's id and another's label picks
    // the former.
    for (qsizetype i : candidates)
        if (sidebar[i].id.toLower() == query)
            return i;
    // Returns a match only when it is the sole one; a second hit gives none instead of a guess.
    const auto single = [&](auto matches) -> std::optional<qsizetype> {
        std::optional<qsizetype> found;
        for (qsizetype i : candidates) {
            if (!matches(sidebar[i].label.toLower()))
                continue;
            if (found)
                return std::nullopt;
            found = i;
        }
        return found;
    };
    // With labels "api" and "api-docs", "api" is settled by equality, while "ap" fits both and
    // finds nothing. If two labels equal the query, the containing search meets the same two and
    // also ends with none.
    if (auto exact = single([&](const QString& label) { return label == query; }))
        return exact;
    return single([&](const QString& label) { return label.contains(query); });
}

int steps(int from, int to, int count)
{
    // Guards the remainder below against division by zero.
    if (count <= 0)
        return 0;
    // The remainder can be negative in C++, so count is added and the remainder taken again,
    // giving the downward distance from 0 to count - 1. Among 4 entries, 3 to 0 gives -3, then 1:
    // one step down past the end. From 0 to 3 gives 3, and the way up is shorter, so the result is
    // -1.
    const int d = (((to - from) % count) + count) % count;
    return count - d >= d ? d : -(count - d);
}

std::optional<QString> host(const QString& title)
{
    // Only the first separator counts, so "box: a: b" gives "box". A title without one has no host
    // at all, which the callers treat differently.
    const qsizetype colon = title.indexOf(QStringLiteral(": "));
    if (colon < 0)
        return std::nullopt;
    return title.left(colon);
}

bool reached(const QString& title, const SidebarWorkspace& target, const QString& localHost,
             const std::optional<QString>& hostHint)
{
    // The label is necessary but not sufficient, because workspaces on different machines may
    // share it; the host decides the rest.
    if (!title.toLower().contains(target.label.toLower()))
        return false;
    const bool local = !target.machine.has_value();
    const std::optional<QString> shown = host(title);
    // A title without a host part counts as this computer's, so it confirms a local target and
    // rules out a remote one.
    if (!shown || shown->toLower() == localHost.toLower())
        return local;
    if (local)
        return false;
    // With no hint, any host other than this computer is accepted. With one, containment is
    // enough: the hint "box" fits a title host "box.lan".
    if (!hostHint)
        return true;
    return shown->toLower().contains(hostHint->toLower());
}

std::optional<QString> hostHint(const QString& sshTarget)
{
    // Takes the part after the last "@" and then its first piece between dots. Empty pieces are
    // dropped, so a returned hint is never empty, which matters because reached would find an
    // empty hint in every host.
    const QStringList atPieces = sshTarget.split(u'@', Qt::SkipEmptyParts);
    const QString hostPart = atPieces.isEmpty() ? sshTarget : atPieces.last();
    const QStringList dotPieces = hostPart.split(u'.', Qt::SkipEmptyParts);
    if (dotPieces.isEmpty() || dotPieces.first().isEmpty())
        return std::nullopt;
    return dotPieces.first();
}

bool labelIsAmbiguousAcrossMachines(const SidebarWorkspace& target,
                                    const QList<SidebarWorkspace>& sidebar)
{
    const QString label = target.label.toLower();
    return std::any_of(sidebar.cbegin(), sidebar.cend(), [&](const SidebarWorkspace& entry) {
        // Local entries never count here, even for a remote target. For a local target, any remote
        // entry with the same label does.
        return entry.machine && entry.machine != target.machine && entry.label.toLower() == label;
    });
}

bool canFocusDirectly(const SidebarWorkspace& target, const std::optional<QString>& title,
                      const QString& localHost)
{
    if (target.machine || !title)
        return false;
    // Unlike reached, this demands a visible host: a title without one gives false.
    const std::optional<QString> shown = host(*title);
    return shown && shown->toLower() == localHost.toLower();
}

std::optional<qsizetype> current(const std::optional<QString>& title, const QString& localHost,
                                 const std::optional<QString>& focusedLocalID,
                                 const QList<SidebarWorkspace>& sidebar)
{
    // The focused id describes only the local list, so it is used only when the title also names
    // this computer. Otherwise the screen may be showing another machine and the position is
    // unknown.
    if (!title || !focusedLocalID)
        return std::nullopt;
    const std::optional<QString> shown = host(*title);
    if (!shown || shown->toLower() != localHost.toLower())
        return std::nullopt;
    // Remote entries are passed over because their ids could equal a local one.
    for (qsizetype i = 0; i < sidebar.size(); ++i)
        if (!sidebar[i].machine && sidebar[i].id == *focusedLocalID)
            return i;
    return std::nullopt;
}

QList<KeyStroke> keys(int steps, const PlexoKeys::Bindings& bindings)
{
    // Zero steps still open the picker and confirm with Enter. A count of -2 gives the picker
    // keys, up, up, Enter.
    QList<KeyStroke> sequence = bindings.picker;
    for (int i = 0; i < std::abs(steps); ++i)
        sequence.push_back(steps > 0 ? bindings.down : bindings.up);
    sequence.push_back(KeyStroke::enter);
    return sequence;
}

} // namespace WorkspaceSwitch
