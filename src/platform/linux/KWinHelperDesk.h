#pragma once
// The helper CLI's desktop in a Plasma Wayland session. The windows come from KWin: each
// question (the running applications, the front window and its title, bringing a window
// forward) is a short script of ours, loaded for it, answering over the bus and unloaded
// again. Keys go through the remote-desktop keyboard by keysym, so they type what their
// names say in the user's layout; the caller checks the front window through the script
// before each key. Installed applications and launching come from GIO, links go to xdg-open,
// as on X11. Needs a QCoreApplication; each question runs its event loop until KWin answers.
#include "platform/RemoteKeyboard.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/KWinFrontAppMonitor.h"
#include "platform/linux/SessionHelperDesk.h"
#include "platform/linux/WindowAppIdentity.h"

#include <QDBusConnection>

#include <memory>

class KWinHelperDesk : public SessionHelperDesk
{
public:
    // keyboard: the session's remote-desktop keyboard; it outlives this desk.
    explicit KWinHelperDesk(RemoteKeyboard& keyboard,
                            QDBusConnection bus = QDBusConnection::sessionBus(),
                            DesktopEntries entries = DesktopEntries(),
                            QString procRoot = QStringLiteral("/proc"));
    // The same with a keyboard of its own.
    explicit KWinHelperDesk(std::unique_ptr<RemoteKeyboard> keyboard,
                            QDBusConnection bus = QDBusConnection::sessionBus());
    ~KWinHelperDesk() override;

    QList<RunningApp> runningApplications() override;
    bool activate(const RunningApp& app) override;
    std::optional<RunningApp> frontApplication() override;
    std::optional<quint64> frontWindow() override;
    std::optional<QString> frontTitle() override;
    bool canSendKeys() override;
    void sendKey(const KeyStroke& key) override;
    void pause(std::chrono::milliseconds duration) override;

    // The X keysym a core key code types on a US layout; none for a code the helper CLI
    // never sends.
    static std::optional<quint32> keysymFor(quint16 keyCode);
    // The number a window's KWin id (a UUID) is known by; 0 for none.
    static quint64 windowNumber(const QString& id);

    // How long a question to KWin may take.
    static constexpr int answerTimeoutMs = 2000;

private:
    // Runs the script body, which ends with ombrixCall("answer", text); none when KWin does
    // not answer in time.
    std::optional<QString> ask(const QString& body);
    QList<KWinFrontAppMonitor::WindowFacts> windows();
    std::optional<KWinFrontAppMonitor::WindowFacts> activeWindow();

    std::unique_ptr<RemoteKeyboard> m_ownKeyboard;
    RemoteKeyboard& m_keyboard;
    QDBusConnection m_bus;
    WindowAppIdentity m_identity;
    int m_questions = 0;
};
