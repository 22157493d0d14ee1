#pragma once
// The General pane's model: the everyday preferences, written through to their settings as
// they change, the input devices, and the login item's state. reload() re-reads what can
// change outside the pane (clean-up by voice or from the menu, devices, the login item).
#include "app/dictation/InputDevices.h"
#include "core/protocol/Protocol.h"
#include "platform/AudioDevices.h"
#include "platform/LoginItem.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class GeneralPrefs : public QObject
{
    Q_OBJECT
public:
    // Either service may be null: no devices are listed, no login item is offered.
    GeneralPrefs(AudioDevices* devices, LoginItem* loginItem, QObject* parent = nullptr);

    bool cleanup() const { return m_cleanup; }
    bool duck() const { return m_duck; }
    bool overlay() const { return m_overlay; }
    // Empty: the system's default input.
    const QString& micUID() const { return m_micUID; }
    DictationLanguage language() const { return m_language; }
    const std::vector<InputDevice>& mics() const { return m_mics; }
    const std::optional<QString>& systemMic() const { return m_systemMic; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    bool launchNeedsApproval() const { return m_launchNeedsApproval; }
    bool launchFailed() const { return m_launchFailed; }

    // Each stores the value in its setting at once; the empty microphone removes it.
    void setCleanup(bool on);
    void setDuck(bool on);
    void setOverlay(bool on);
    void setMicUID(const QString& uid);
    void setLanguage(DictationLanguage language);
    // The launch-at-login toggle: registers or unregisters, then shows the real state.
    void changeLaunchAtLogin(bool on);

    void reload();

Q_SIGNALS:
    void changed();

private:
    AudioDevices* m_devices;
    LoginItem* m_loginItem;
    bool m_cleanup = true;
    bool m_duck = true;
    bool m_overlay = true;
    QString m_micUID;
    DictationLanguage m_language = DictationLanguage::ko;
    std::vector<InputDevice> m_mics;
    std::optional<QString> m_systemMic;
    bool m_launchAtLogin = false;
    bool m_launchNeedsApproval = false;
    bool m_launchFailed = false;
};
