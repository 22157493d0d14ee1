#pragma once
// Which pane of the settings window is selected, so a caller can open the window at a pane.
// The window writes it and follows it.
#include "app/settings/SettingsTab.h"

#include <QObject>

class SettingsNavigation : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    SettingsTab tab() const { return m_tab; }
    void setTab(SettingsTab tab)
    {
        if (m_tab == tab)
            return;
        m_tab = tab;
        Q_EMIT tabChanged();
    }

Q_SIGNALS:
    void tabChanged();

private:
    SettingsTab m_tab = SettingsTab::general;
};
