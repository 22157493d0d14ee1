#pragma once
// The rules behind the workspace switch of the multiplexer shown in the front terminal: which
// applications are terminals, the multiplexer's workspace list and sidebar order, matching a
// name to one workspace, picker steps, what the window title says, and the keys to type. The
// title of a terminal showing the multiplexer is "<host>: ..." and contains the workspace's
// label. Hosts, labels and names compare lower-cased; workspace identifiers exactly. Pure.
#include "core/handoff/PlexoKeys.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

struct SidebarWorkspace
{
    std::optional<QString> machine; // the machine label of a remote workspace; none: this computer
    QString id;
    QString label;

    bool operator==(const SidebarWorkspace&) const = default;
};

namespace WorkspaceSwitch {

using Pair = std::pair<QString, QString>; // workspace id, label
struct Remote
{
    QString machine;
    QList<Pair> workspaces;
};

// Desktop-entry ids (and the macOS identifiers) of terminals; compared exactly.
const QSet<QString>& terminalBundleIDs();

// From `plexo workspace list`: (id, label) pairs ordered by "number", those without last.
QList<Pair> workspaces(const QByteArray& listJson);

// This computer's workspaces, then each remote's in the given order.
QList<SidebarWorkspace> order(const QList<Pair>& local, const QList<Remote>& remotes);

// Among the entries of that machine (none: the local ones), the one whose id equals the name,
// else the one label equal to it, else the one label containing it.
std::optional<qsizetype> find(const QString& name, const std::optional<QString>& machine,
                              const QList<SidebarWorkspace>& sidebar);

// Signed picker steps the short way round (positive: down); a tie goes down.
int steps(int from, int to, int count);

// The text before the first ": ".
std::optional<QString> host(const QString& title);

bool reached(const QString& title, const SidebarWorkspace& target, const QString& localHost,
             const std::optional<QString>& hostHint);

// The host part of an ssh target ("user@build-box.lan" -> "build-box").
std::optional<QString> hostHint(const QString& sshTarget);

// Some remote entry on another machine than the target carries the target's label.
bool labelIsAmbiguousAcrossMachines(const SidebarWorkspace& target,
                                    const QList<SidebarWorkspace>& sidebar);

// The target is local and the title shows this computer's own multiplexer.
bool canFocusDirectly(const SidebarWorkspace& target, const std::optional<QString>& title,
                      const QString& localHost);

// The local entry shown now; remote positions are never known.
std::optional<qsizetype> current(const std::optional<QString>& title, const QString& localHost,
                                 const std::optional<QString>& focusedLocalID,
                                 const QList<SidebarWorkspace>& sidebar);

// The picker keys, |steps| times down or up, then Enter.
QList<KeyStroke> keys(int steps, const PlexoKeys::Bindings& bindings);

} // namespace WorkspaceSwitch
