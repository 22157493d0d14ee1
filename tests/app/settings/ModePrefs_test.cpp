// The Modes pane's model: write-through of the two mode settings, what reload() publishes,
// and the rules named from the applications found and sorted as file names are.
#include "app/settings/ModePrefs.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"
#include "platform/AppNames.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

struct FixedAppNames : AppNames
{
    QMap<QString, QString> names;
    std::optional<QString> displayName(const QString& bundleID) override
    {
        if (!names.contains(bundleID))
            return std::nullopt;
        return names.value(bundleID);
    }
};

struct ModePrefsTest : ::testing::Test
{
    FixedAppNames apps;
    void SetUp() override { testenv::freshXdgHome(); }
};

TEST_F(ModePrefsTest, RulesAreNamedByTheirApplicationAndSortedAsFileNames)
{
    apps.names = {{"org.example.Editor10", "editor 10"},
                  {"org.example.Editor2", "Editor 2"},
                  {"kitty", "kitty"}};
    Settings::appModeOverrides.set({{"org.example.Editor10", DictationMode::daily},
                                    {"org.example.Editor2", DictationMode::dev},
                                    {"kitty", DictationMode::dev},
                                    {"gone.app", DictationMode::daily}});
    ModePrefs prefs(&apps);
    QStringList names;
    for (const ModePrefs::Rule& rule : prefs.rules())
        names << rule.name;
    // 2 before 10, case after letters; an application not installed shows its identifier.
    EXPECT_EQ(names, (QStringList{"Editor 2", "editor 10", "gone.app", "kitty"}));
    EXPECT_EQ(prefs.rules()[1],
              (ModePrefs::Rule{"org.example.Editor10", "editor 10", DictationMode::daily}));
}

TEST_F(ModePrefsTest, WritesThroughAndReloadPublishesOnlyWhatChanged)
{
    ModePrefs prefs(&apps);
    EXPECT_TRUE(prefs.rules().isEmpty());
    int autoSignals = 0, manualSignals = 0, rulesSignals = 0;
    QObject::connect(&prefs, &ModePrefs::autoModeChanged, [&] { ++autoSignals; });
    QObject::connect(&prefs, &ModePrefs::manualModeChanged, [&] { ++manualSignals; });
    QObject::connect(&prefs, &ModePrefs::rulesChanged, [&] { ++rulesSignals; });

    prefs.reload(); // nothing stored differs: only the rules are published, nothing written
    EXPECT_EQ(autoSignals, 0);
    EXPECT_EQ(manualSignals, 0);
    EXPECT_EQ(rulesSignals, 1);
    EXPECT_FALSE(DefaultsStore::standard().contains(QLatin1String(Settings::autoModeEnabled.name)));

    prefs.setAutoMode(false);
    prefs.setManualMode(DictationMode::daily);
    EXPECT_FALSE(Settings::autoModeEnabled.get());
    EXPECT_EQ(DefaultsStore::standard().value(QLatin1String(Settings::manualMode.name)),
              QJsonValue(QStringLiteral("daily")));

    // A mode command changed the settings behind the model's back.
    Settings::autoModeEnabled.set(true);
    Settings::appModeOverrides.set({{"kitty", DictationMode::daily}});
    prefs.reload();
    EXPECT_TRUE(prefs.autoMode());
    EXPECT_EQ(prefs.manualMode(), DictationMode::daily);
    EXPECT_EQ(autoSignals, 2);
    EXPECT_EQ(manualSignals, 1);
    ASSERT_EQ(prefs.rules().size(), 1);
    EXPECT_EQ(prefs.rules()[0].name, QStringLiteral("kitty"));
}

} // namespace
