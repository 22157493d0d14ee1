#pragma once
// A StatusNotifier host standing in for a desktop panel: a small GDBus program (python3-gi)
// that owns the StatusNotifierWatcher name, registers a host, and reads the menu of the item
// that registers as a panel does (dbusmenu's AboutToShow and GetLayout), or activates it.
// Debian's xfce4-panel needs a whole Xfce session to show its status tray; this host makes
// the same D-Bus calls it makes to show an item's menu.
#include "PythonPeer.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

class TrayHostPeer
{
public:
    TrayHostPeer();
    ~TrayHostPeer();

    // Why the host cannot run here (no python3-gi), or nothing.
    static std::optional<QString> missing();
    // Starts the host and waits until it owns the watcher's name.
    bool start();
    // Waits until a tray item has registered with the watcher.
    bool waitForItem();

    // "layout" (GetLayout), "show" (AboutToShow, then GetLayout), "icon" (the item's icon
    // name and pixmaps) or "activate"; the host's answer, or an empty object after the
    // time-out.
    QJsonObject ask(const char* command);
    // Clicks the top-level item of that label, as a user in the panel's menu; false when the
    // menu has no such item.
    bool click(const QString& label);
    // The labels of the menu's top-level items in a layout answer, separators left out.
    static QStringList labels(const QJsonObject& answer);
    // Whether the item with that label is enabled in a layout answer; none when absent.
    static std::optional<bool> enabled(const QJsonObject& answer, const QString& label);

private:
    QJsonObject next();

    QList<QJsonObject> m_answers; // before m_peer, whose lines it keeps
    PythonPeer m_peer;
};
