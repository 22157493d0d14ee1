#pragma once
// Software updates. A Linux distribution updates its applications itself and this build has
// no signing key for an update feed, so there is no updater and no "upd.check" item, exactly
// as the application behaves without a configured key.
class QAction;
class QObject;

class AppUpdater
{
public:
    // The menu item that checks for updates; none without an updater.
    QAction* menuItem(QObject* parent) const
    {
        (void)parent;
        return nullptr;
    }
};
