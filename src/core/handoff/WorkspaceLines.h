#pragma once
// What `qv workspace` prints: its usage, its one-line outcomes and the dry-run report. The
// texts are fixed Korean lines read by the coding agent. Pure.
#include "core/handoff/PlexoKeys.h"
#include "core/handoff/WorkspaceSwitch.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace WorkspaceLines {

inline const QString usage =
    QStringLiteral("사용법: qv workspace [--machine <라벨|local>] <워크스페이스> [--dry-run]");
inline const QString thisComputer = QStringLiteral("이 컴퓨터");

// One key as the dry run shows it: the held modifiers as ⌃ ⌥ ⇧ ⌘, then the key's name.
QString describe(const KeyStroke& key);
QString describe(const QList<KeyStroke>& keys);

// The machine label, or this computer, then "의 " and the label.
QString targetName(const SidebarWorkspace& target);

QString machineNotEnabled(const QString& machine, const QStringList& enabled);
QString notFound(const std::optional<QString>& machine, const QString& name,
                 const QList<SidebarWorkspace>& sidebar);
QString alreadyThere(const QString& target);
QString keySettingsUnreadable();
QString focusFailed(const QString& target);
QString moved(const QString& target);
// frontName: the front application's name, empty when unknown.
QString notATerminal(const QString& frontName);
// The terminal checked at the start left the front after `sent` keys (more than none) went
// to it; the rest were not sent.
QString frontLeft(const QString& frontName, int sent);
// No X display to send keys to (a Wayland session, or none at all).
QString noKeyDisplay();
QString notReached(const QString& target, const QString& lastTitle);

struct DryRun
{
    bool direct = false;
    QList<SidebarWorkspace> sidebar;
    qsizetype targetIndex = 0;
    std::optional<QString> hostHint;
    std::optional<qsizetype> current;
    std::optional<QString> title;
    bool frontIsTerminal = false;
    bool canSendKeys = false;
    PlexoKeys::Bindings bindings;
};

// The four report lines and the closing "nothing sent" line.
QStringList dryRun(const DryRun& run);

} // namespace WorkspaceLines
