/*
 * Keeps copies of the everyday settings beside a snapshot of the input devices and the login
 * item's state. A setter updates the copy, then the stored setting, and emits changed() last, so a
 * listener finds the two in agreement. reload() passes stored values that differ from the copies
 * through those same setters, then takes the snapshot anew and signals once more, whether or not
 * anything differed.
 */
#include "app/settings/GeneralPrefs.h"

#include "app/shell/LaunchAtLogin.h"
#include "core/settings/Settings.h"

GeneralPrefs::GeneralPrefs(AudioDevices* devices, LoginItem* loginItem, QObject* parent)
    : QObject(parent)
    , m_devices(devices)
    , m_loginItem(loginItem)
    , m_cleanup(Settings::polishEnabled.get())
    , m_duck(Settings::duckMedia.get())
    , m_overlay(Settings::showOverlay.get())
    , m_micUID(Settings::inputDeviceUID.get().value_or(QString()))
    , m_language(Settings::dictationLanguage.get())
{
    reload();
}

void GeneralPrefs::setCleanup(bool on)
{
    m_cleanup = on;
    Settings::polishEnabled.set(on);
    Q_EMIT changed();
}

void GeneralPrefs::setDuck(bool on)
{
    m_duck = on;
    Settings::duckMedia.set(on);
    Q_EMIT changed();
}

void GeneralPrefs::setOverlay(bool on)
{
    m_overlay = on;
    Settings::showOverlay.set(on);
    Q_EMIT changed();
}

void GeneralPrefs::setMicUID(const QString& uid)
{
    m_micUID = uid;
    // The empty string is stored as no value at all, and the constructor turns a missing value
    // back into the empty string.
    Settings::inputDeviceUID.set(uid.isEmpty() ? std::nullopt : std::optional(uid));
    Q_EMIT changed();
}

void GeneralPrefs::setLanguage(DictationLanguage language)
{
    m_language = language;
    Settings::dictationLanguage.set(language);
    Q_EMIT changed();
}

void GeneralPrefs::changeLaunchAtLogin(bool on)
{
    if (!m_loginItem)
        return;
    // The result stays until the next attempt, as reload() leaves it alone. If enabling fails and
    // the status is still notFound, reload() sets m_launchAtLogin to false, so a listener can
    // untick its box and show the failure together.
    m_launchFailed = !LaunchAtLogin::set(*m_loginItem, on);
    reload();
}

void GeneralPrefs::reload()
{
    // Only a value out of step is assigned, and so stored: a language derived from the
    // system's languages is from then on stored explicitly.
    if (const bool v = Settings::polishEnabled.get(); v != m_cleanup)
        setCleanup(v);
    if (const bool v = Settings::duckMedia.get(); v != m_duck)
        setDuck(v);
    if (const bool v = Settings::showOverlay.get(); v != m_overlay)
        setOverlay(v);
    if (const DictationLanguage v = Settings::dictationLanguage.get(); v != m_language)
        setLanguage(v);
    m_mics = m_devices ? InputDevices::all(*m_devices) : std::vector<InputDevice>();
    const auto system = m_devices ? InputDevices::systemDefault(*m_devices) : std::nullopt;
    m_systemMic = system ? std::optional(system->name) : std::nullopt;
    const LoginItem::Status status =
        m_loginItem ? m_loginItem->status() : LoginItem::Status::notFound;
    // An item waiting for approval counts as on, with the flag below set besides. Without a login
    // item both are false.
    m_launchAtLogin =
        status == LoginItem::Status::enabled || status == LoginItem::Status::requiresApproval;
    m_launchNeedsApproval = status == LoginItem::Status::requiresApproval;
    Q_EMIT changed();
}
