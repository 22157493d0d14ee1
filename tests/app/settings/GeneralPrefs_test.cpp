// The General pane's model: write-through, what reload() re-reads and what it leaves, the
// microphone setting's absent form, and the login item's states after a change.
#include "app/settings/GeneralPrefs.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include "FakeAudioDevices.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

// A login-item service whose status and answers the test sets.
struct ScriptedLoginItem : LoginItem
{
    Status current = Status::notRegistered;
    std::optional<QString> failure; // the next change fails with this
    Status afterRegistering = Status::enabled;
    QList<bool> calls;

    Status status() override { return current; }
    std::optional<QString> setRegistered(bool registered) override
    {
        calls << registered;
        if (failure)
            return failure;
        current = registered ? afterRegistering : Status::notRegistered;
        return std::nullopt;
    }
};

struct Prefs : ::testing::Test
{
    FakeAudioDevices devices;
    ScriptedLoginItem login;
    void SetUp() override
    {
        testenv::freshXdgHome();
        devices.devices = {{3, QStringLiteral("usb-mic"), QStringLiteral("USB Mic")},
                           {4, QStringLiteral("built-in"), QStringLiteral("Built-in")}};
        devices.defaultName = QStringLiteral("built-in");
    }
};

TEST_F(Prefs, WritesThroughAndReloadReadsWhatChangedOutside)
{
    GeneralPrefs prefs(&devices, &login);
    EXPECT_TRUE(prefs.cleanup());
    EXPECT_EQ(prefs.systemMic(), QStringLiteral("Built-in"));
    ASSERT_EQ(prefs.mics().size(), 2u);

    prefs.setCleanup(false);
    EXPECT_FALSE(Settings::polishEnabled.get());
    prefs.setMicUID(QStringLiteral("usb-mic"));
    EXPECT_EQ(Settings::inputDeviceUID.get(), QStringLiteral("usb-mic"));
    // The system default is the key removed, not an empty text.
    prefs.setMicUID(QString());
    EXPECT_FALSE(DefaultsStore::standard().contains(QLatin1String(Settings::inputDeviceUID.name)));

    // Changed by voice or from the menu, and a device unplugged: reload shows both; the
    // microphone choice is the pane's own and stays.
    prefs.setMicUID(QStringLiteral("usb-mic"));
    Settings::polishEnabled.set(true);
    devices.devices.erase(devices.devices.begin());
    devices.defaultName.reset();
    Settings::inputDeviceUID.set(QStringLiteral("other"));
    prefs.reload();
    EXPECT_TRUE(prefs.cleanup());
    EXPECT_EQ(prefs.mics().size(), 1u);
    EXPECT_EQ(prefs.systemMic(), std::nullopt);
    EXPECT_EQ(prefs.micUID(), QStringLiteral("usb-mic"));
}

TEST_F(Prefs, LanguageDerivedFromTheSystemIsStoredOnlyWhenOutOfStep)
{
    GeneralPrefs prefs(&devices, &login);
    EXPECT_FALSE(
        DefaultsStore::standard().contains(QLatin1String(Settings::dictationLanguage.name)));
    prefs.reload();
    EXPECT_FALSE(
        DefaultsStore::standard().contains(QLatin1String(Settings::dictationLanguage.name)));
    const DictationLanguage other =
        prefs.language() == DictationLanguage::ko ? DictationLanguage::ja : DictationLanguage::ko;
    Settings::dictationLanguage.set(other);
    prefs.reload();
    EXPECT_EQ(prefs.language(), other);
}

TEST_F(Prefs, LaunchAtLoginFollowsTheServiceAfterEachChange)
{
    struct Case
    {
        const char* what;
        std::optional<QString> failure;
        LoginItem::Status afterRegistering;
        bool on, needsApproval, failed;
    } cases[] = {
        {"registered", std::nullopt, LoginItem::Status::enabled, true, false, false},
        {"awaiting approval", std::nullopt, LoginItem::Status::requiresApproval, true, true, false},
        {"failed", QStringLiteral("read-only"), LoginItem::Status::enabled, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        login = ScriptedLoginItem{};
        login.failure = c.failure;
        login.afterRegistering = c.afterRegistering;
        GeneralPrefs prefs(&devices, &login);
        EXPECT_FALSE(prefs.launchAtLogin());
        prefs.changeLaunchAtLogin(true);
        EXPECT_EQ(login.calls, QList<bool>{true});
        EXPECT_EQ(prefs.launchAtLogin(), c.on);
        EXPECT_EQ(prefs.launchNeedsApproval(), c.needsApproval);
        EXPECT_EQ(prefs.launchFailed(), c.failed);
        // The warning stays through reloads until a change succeeds.
        prefs.reload();
        EXPECT_EQ(prefs.launchFailed(), c.failed);
        login.failure.reset();
        prefs.changeLaunchAtLogin(false);
        EXPECT_FALSE(prefs.launchFailed());
        EXPECT_FALSE(prefs.launchAtLogin());
    }
}

} // namespace
