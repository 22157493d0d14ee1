#pragma once
// Display preferences of a Linux desktop. Reduce motion and contrast come from the desktop
// portal's settings on the session bus (org.freedesktop.portal.Settings), read once at start
// and followed through its change signal; without a portal the defaults hold. Whether
// translucent windows work is asked of the X server each time (a compositor owns the
// _NET_WM_CM_S<n> selection); a Wayland desktop always composites.
#include "platform/DisplayOptions.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>

class QDBusMessage;

class DesktopDisplayOptions : public QObject, public DisplayOptions
{
    Q_OBJECT
public:
    explicit DesktopDisplayOptions(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                   QObject* parent = nullptr);

    Values current() const override;

    // True once every first read has been answered or has failed.
    bool settled() const { return m_pendingReads == 0; }

    static constexpr const char* portalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage& signal);

private:
    void read(const QString& nameSpace, const QString& key, bool useReadOne);
    void apply(const QString& nameSpace, const QString& key, QVariant value);

    QDBusConnection m_bus;
    int m_pendingReads = 0;
    bool m_animationsEnabled = true;
    bool m_gnomeHighContrast = false;
    uint m_contrast = 0; // 0: no preference, 1: higher contrast
};
