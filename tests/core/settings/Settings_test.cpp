// Every settings key: its default on an empty store and under hostile files, its reading
// rule, and the exact stored form its setter writes.
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Whatever runs this binary, the settings it touches live in a folder of its own; this runs
// before the standard store is first used.
QTemporaryDir configHome;
// Dynamic initialisation runs in order of definition within a file, so configHome exists by the
// time this lambda uses its path, and the variable is set before any test starts.
const bool configHomeSet = [] {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    return true;
}();

// Built by hand and not asked of the store, so that SetUp can compare the two.
QString settingsPath()
{
    return configHome.path() + "/dev.ombrix.mac/defaults.json";
}

// The settings go through one standard store shared by the whole process, so tests are kept apart
// by deleting its folder between them and not by making a new store. The helpers read and write
// the file directly, which lets a test check the getter and the stored form separately.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configHomeSet);
        // Stops the test before it touches anything if the standard store points elsewhere, for
        // example at the real settings of the user running it.
        ASSERT_EQ(DefaultsStore::standard().path(), settingsPath());
        // This relies on the store noticing at its next read that the file has gone; values it
        // remembered would leak from one test into the next.
        QDir(configHome.path() + "/dev.ombrix.mac").removeRecursively();
    }

    // As a user or a test editing the file by hand.
    static void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(configHome.path() + "/dev.ombrix.mac");
        QFile f(settingsPath());
        // Truncating replaces the old contents completely, so a later case inherits no key from an
        // earlier one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static void writeObject(const QJsonObject& object)
    {
        writeFile(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    static QByteArray fileBytes()
    {
        QFile f(settingsPath());
        // Besides telling a missing file from an empty one, the marker is not JSON, so
        // fileObject() turns it into an empty object.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QJsonObject fileObject() { return QJsonDocument::fromJson(fileBytes()).object(); }
};

// The default depends on the machine's languages. Working it out from the same locale list lets
// the tests pass under any system language.
DictationLanguage systemLanguage()
{
    return defaultDictationLanguage(QLocale::system().uiLanguages());
}

// The complete set of default answers, used for the empty store and again for each hostile file. A
// new setting needs its default here and its name in allKeys, or the hostile files will not cover
// it.
void expectEveryDefault()
{
    EXPECT_EQ(Settings::serverURL.get(), Settings::defaultServerURL());
    EXPECT_EQ(Settings::defaultServerURL().scheme(), "wss");
    EXPECT_EQ(Settings::defaultServerURL().path(), "/v1/dictate");
    EXPECT_TRUE(Settings::usesDefaultServer());
    EXPECT_FALSE(Settings::onboardingDone.get());
    EXPECT_TRUE(Settings::polishEnabled.get());
    EXPECT_EQ(Settings::polishMode(), PolishMode::minimal);

    const QList<ShortcutBinding> bindings = Settings::shortcutBindings.get();
    const QList<ShortcutBinding> defaults = ShortcutBinding::defaults();
    // The sizes must match before the loop indexes both lists. A failure returns from this helper
    // only.
    ASSERT_EQ(bindings.size(), defaults.size());
    for (int i = 0; i < bindings.size(); ++i) {
        // Shortcut and mode are compared one by one, which leaves the id of each binding out of
        // the check.
        EXPECT_EQ(bindings[i].shortcut, defaults[i].shortcut);
        EXPECT_EQ(bindings[i].mode, defaults[i].mode);
    }
    const auto command = Settings::commandShortcut.get();
    // Guards the dereferences below: this setting can also be read as having no shortcut at all.
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->shortcut, ShortcutBinding::defaultCommand().shortcut);
    EXPECT_EQ(command->mode, TriggerMode::hold);

    EXPECT_TRUE(Settings::autoModeEnabled.get());
    EXPECT_EQ(Settings::manualMode.get(), DictationMode::dev);
    EXPECT_TRUE(Settings::appModeOverrides.get().isEmpty());
    // The combined reading of the three mode keys must agree with a default-built ModeSettings, so
    // the defaults in the struct and in the keys cannot drift apart.
    EXPECT_EQ(Settings::modeSettings(), ModeSettings{});
    EXPECT_TRUE(Settings::showOverlay.get());
    EXPECT_TRUE(Settings::duckMedia.get());
    EXPECT_EQ(Settings::dictationLanguage.get(), systemLanguage());
    EXPECT_EQ(Settings::inputDeviceUID.get(), std::nullopt);
    EXPECT_EQ(Settings::duckRatio.get(), 0.2);
    EXPECT_FALSE(Settings::diagnosticRecording.get());
    EXPECT_EQ(Settings::maxToggleSeconds.get(), 120);
    // The fallback is also public on the key itself, and must be the same number that get()
    // returns for an absent value.
    EXPECT_EQ(Settings::maxToggleSeconds.fallback(), 120);
    EXPECT_TRUE(Settings::keepHistory.get());
    EXPECT_EQ(Settings::revertShortcut.get(), Settings::defaultRevertShortcut());
    EXPECT_FALSE(Settings::enterCommandEnabled.get());
    EXPECT_TRUE(Settings::userVocab.get().isEmpty());

    EXPECT_TRUE(Settings::projectVocabAuto.get());
    EXPECT_FALSE(Settings::projectVocabAgent.get());
    EXPECT_FALSE(Settings::projectVocabAgentConsented.get());
    EXPECT_TRUE(Settings::vocabSuggestEnabled.get());
    EXPECT_FALSE(Settings::handoffEnabled.get());
    EXPECT_FALSE(Settings::handoffBypass.get());
    EXPECT_EQ(Settings::handoffModel.get(), "opus");
    EXPECT_EQ(Settings::handoffAllowedTools.get(), std::nullopt);
    EXPECT_EQ(Settings::duckPendingRestore.get(), std::nullopt);
    EXPECT_TRUE(Settings::usageTypedChars.get().isEmpty());
}

// The names come from the keys themselves, so a renamed key is followed here without an edit. The
// order has no meaning.
const char* const allKeys[] = {
    Settings::serverURL.name,           Settings::onboardingDone.name,
    Settings::polishEnabled.name,       Settings::shortcutBindings.name,
    Settings::commandShortcut.name,     Settings::autoModeEnabled.name,
    Settings::manualMode.name,          Settings::appModeOverrides.name,
    Settings::showOverlay.name,         Settings::duckMedia.name,
    Settings::dictationLanguage.name,   Settings::inputDeviceUID.name,
    Settings::duckRatio.name,           Settings::diagnosticRecording.name,
    Settings::maxToggleSeconds.name,    Settings::keepHistory.name,
    Settings::revertShortcut.name,      Settings::enterCommandEnabled.name,
    Settings::userVocab.name,           Settings::projectVocabAuto.name,
    Settings::projectVocabAgent.name,   Settings::projectVocabAgentConsented.name,
    Settings::vocabSuggestEnabled.name, Settings::handoffEnabled.name,
    Settings::handoffBypass.name,       Settings::handoffModel.name,
    Settings::handoffAllowedTools.name, Settings::duckPendingRestore.name,
    Settings::usageTypedChars.name,
};

TEST_F(SettingsTest, EmptyStoreGivesEveryDefaultAndReadingWritesNothing)
{
    expectEveryDefault();
    EXPECT_FALSE(QFile::exists(settingsPath()));
    // Reading must not even create the folder; it may appear only with the first write.
    EXPECT_FALSE(QDir(configHome.path() + "/dev.ombrix.mac").exists());
}

TEST_F(SettingsTest, HostileFilesGiveEveryDefaultAndAreLeftAsTheyWere)
{
    // These break at different levels: JSON cut short, valid JSON that is no object, and binary
    // bytes. The first contains a complete "polishEnabled": false, which must not be picked up,
    // since the expected default is true.
    QList<QByteArray> files = {
        "{\"polishEnabled\": false, \"showOverlay\": fa",
        "[true]",
        "null",
        "\x89PNG\r\n\x1a\n",
    };
    // Every key holding a value of a type no reading accepts.
    for (const QJsonValue& wrong :
         {QJsonValue(QJsonArray{1, "a"}), QJsonValue(QJsonObject{{"a", "b"}}), QJsonValue()}) {
        // One file gives the same wrong value to all the listed keys. The object {"a": "b"} is the
        // right kind for appModeOverrides and usageTypedChars, but "b" is neither a mode nor a
        // whole number, so both still come out empty.
        QJsonObject object;
        for (const char* key : allKeys) {
            object.insert(QLatin1String(key), wrong.isUndefined() ? QJsonValue::Null : wrong);
        }
        files << QJsonDocument(object).toJson();
    }
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(bytes.left(60).toStdString());
        writeFile(bytes);
        expectEveryDefault();
        // Checked after the whole set of getters has run, byte for byte, so a repair, a rewrite or
        // mere reformatting during a read would be caught.
        EXPECT_EQ(fileBytes(), bytes);
    }
}

// One row of the reading table. The check is a function and not an expected value because the
// settings have different types; it captures nothing and simply calls the getter in question.
struct Rule
{
    const char* what;
    // This is the whole file for the row, so settings not named in it are absent.
    QJsonObject stored;
    std::function<void()> check;
};

QJsonObject one(const char* key, const QJsonValue& value)
{
    return {{QLatin1String(key), value}};
}

// Defined above rules on purpose: the table copies this string while it is being initialised, and
// definitions in one file are initialised from top to bottom.
const QString terminal = QStringLiteral("com.apple.Terminal");
// The list is stored as JSON text inside a JSON string, not as a nested array. The row that stores
// a real array therefore reads as the two defaults.
const char* const bindingText =
    R"([{"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","shortcut":{"keyCode":6,"modifiers":1},"mode":"toggle"}])";

// The rows show how far each type bends. Booleans accept numbers (0 is false, 2 is true) but not
// text, while a number setting refuses a boolean: false gives a duck ratio of 0.2, not 0. A ratio
// of 0 is kept, yet a toggle limit must be above 0, so 0 and -5 give 120 and 0.5 stands. Words
// must match exactly: "Daily" and "JA" fall back. The hand-off model loses blanks at its ends,
// including wide and non-breaking ones, but trimming stops at a line break; allowed tools keep
// their blanks.
const std::vector<Rule> rules = {
    {"toggle limit 0", one(Settings::maxToggleSeconds.name, 0),
     [] { EXPECT_EQ(Settings::maxToggleSeconds.get(), 120); }},
    {"toggle limit -5", one(Settings::maxToggleSeconds.name, -5),
     [] { EXPECT_EQ(Settings::maxToggleSeconds.get(), 120); }},
    {"toggle limit 45", one(Settings::maxToggleSeconds.name, 45),
     [] { EXPECT_EQ(Settings::maxToggleSeconds.get(), 45); }},
    {"toggle limit 0.5", one(Settings::maxToggleSeconds.name, 0.5),
     [] { EXPECT_EQ(Settings::maxToggleSeconds.get(), 0.5); }},
    {"toggle limit as text", one(Settings::maxToggleSeconds.name, "45"),
     [] { EXPECT_EQ(Settings::maxToggleSeconds.get(), 120); }},

    {"duck ratio 0.5", one(Settings::duckRatio.name, 0.5),
     [] { EXPECT_EQ(Settings::duckRatio.get(), 0.5); }},
    {"duck ratio 0 is kept", one(Settings::duckRatio.name, 0),
     [] { EXPECT_EQ(Settings::duckRatio.get(), 0); }},
    {"duck ratio as text", one(Settings::duckRatio.name, "0.5"),
     [] { EXPECT_EQ(Settings::duckRatio.get(), 0.2); }},
    {"duck ratio negative", one(Settings::duckRatio.name, -0.3),
     [] { EXPECT_EQ(Settings::duckRatio.get(), 0.2); }},
    {"duck ratio boolean", one(Settings::duckRatio.name, false),
     [] { EXPECT_EQ(Settings::duckRatio.get(), 0.2); }},

    {"default-true boolean false", one(Settings::polishEnabled.name, false),
     [] {
         EXPECT_FALSE(Settings::polishEnabled.get());
         // The mode is derived from the switch: false gives off, and the default of true gives
         // minimal.
         EXPECT_EQ(Settings::polishMode(), PolishMode::off);
     }},
    {"default-true boolean as number 0", one(Settings::showOverlay.name, 0),
     [] { EXPECT_FALSE(Settings::showOverlay.get()); }},
    {"default-true boolean as number 1", one(Settings::duckMedia.name, 1),
     [] { EXPECT_TRUE(Settings::duckMedia.get()); }},
    {"default-true boolean as text", one(Settings::keepHistory.name, "false"),
     [] { EXPECT_TRUE(Settings::keepHistory.get()); }},
    {"default-false boolean as number 2", one(Settings::onboardingDone.name, 2),
     [] { EXPECT_TRUE(Settings::onboardingDone.get()); }},
    {"default-false boolean as text", one(Settings::handoffEnabled.name, "YES"),
     [] { EXPECT_FALSE(Settings::handoffEnabled.get()); }},

    {"manual mode daily", one(Settings::manualMode.name, "daily"),
     [] { EXPECT_EQ(Settings::manualMode.get(), DictationMode::daily); }},
    {"manual mode Daily", one(Settings::manualMode.name, "Daily"),
     [] { EXPECT_EQ(Settings::manualMode.get(), DictationMode::dev); }},
    {"manual mode other word", one(Settings::manualMode.name, "fast"),
     [] { EXPECT_EQ(Settings::manualMode.get(), DictationMode::dev); }},
    {"manual mode number", one(Settings::manualMode.name, 1),
     [] { EXPECT_EQ(Settings::manualMode.get(), DictationMode::dev); }},
    {"overrides drop values that are no mode",
     one(Settings::appModeOverrides.name,
         QJsonObject{{terminal, "daily"}, {"org.example.app", "fast"}}),
     [] {
         // An unknown word costs only its own entry. The next row has a number in place of a word,
         // and that makes the whole map read as empty, including the valid entry.
         EXPECT_EQ(Settings::appModeOverrides.get(),
                   (QMap<QString, DictationMode>{{terminal, DictationMode::daily}}));
     }},
    {"overrides with a non-string value read as empty",
     one(Settings::appModeOverrides.name, QJsonObject{{terminal, "daily"}, {"org.example.app", 1}}),
     [] { EXPECT_TRUE(Settings::appModeOverrides.get().isEmpty()); }},

    {"language ja", one(Settings::dictationLanguage.name, "ja"),
     [] { EXPECT_EQ(Settings::dictationLanguage.get(), DictationLanguage::ja); }},
    {"language ko", one(Settings::dictationLanguage.name, "ko"),
     [] { EXPECT_EQ(Settings::dictationLanguage.get(), DictationLanguage::ko); }},
    {"language en", one(Settings::dictationLanguage.name, "en"),
     [] { EXPECT_EQ(Settings::dictationLanguage.get(), systemLanguage()); }},
    {"language JA", one(Settings::dictationLanguage.name, "JA"),
     [] { EXPECT_EQ(Settings::dictationLanguage.get(), systemLanguage()); }},

    {"bindings []", one(Settings::shortcutBindings.name, "[]"),
     [] { EXPECT_TRUE(Settings::shortcutBindings.get().isEmpty()); }},
    {"bindings not JSON", one(Settings::shortcutBindings.name, "[{"),
     [] { EXPECT_EQ(Settings::shortcutBindings.get().size(), 2); }},
    {"bindings with one bad element",
     one(Settings::shortcutBindings.name,
         R"([{"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","shortcut":{"modifiers":1},"mode":"Hold"}])"),
     [] { EXPECT_EQ(Settings::shortcutBindings.get().size(), 2); }},
    {"bindings as a JSON array, not text", one(Settings::shortcutBindings.name, QJsonArray{}),
     [] { EXPECT_EQ(Settings::shortcutBindings.get().size(), 2); }},
    {"bindings stored", one(Settings::shortcutBindings.name, bindingText),
     [] {
         const QList<ShortcutBinding> b = Settings::shortcutBindings.get();
         ASSERT_EQ(b.size(), 1);
         // The id is compared as a QUuid, so the upper case in the file and the lower case here
         // are the same value.
         EXPECT_EQ(b[0].id,
                   QUuid::fromString(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")));
         // The stored modifiers are a bit set: 1 reads as the left control key.
         EXPECT_EQ(b[0].shortcut, Shortcut(6, ModifierKeys::leftControl));
         EXPECT_EQ(b[0].mode, TriggerMode::toggle);
     }},
    {"command shortcut null", one(Settings::commandShortcut.name, "null"),
     [] { EXPECT_EQ(Settings::commandShortcut.get(), std::nullopt); }},
    {"command shortcut garbage", one(Settings::commandShortcut.name, "nul"),
     [] {
         // "nul" is not JSON, so it counts as unusable and gives the default. The text "null" in
         // the row before is a deliberate choice of no shortcut. A bare JSON null, in the row
         // after, is treated as absent and gives the default again.
         EXPECT_EQ(Settings::commandShortcut.get()->shortcut,
                   ShortcutBinding::defaultCommand().shortcut);
     }},
    {"command shortcut JSON null value", one(Settings::commandShortcut.name, QJsonValue::Null),
     [] { EXPECT_TRUE(Settings::commandShortcut.get().has_value()); }},
    {"revert shortcut null", one(Settings::revertShortcut.name, "null"),
     [] { EXPECT_EQ(Settings::revertShortcut.get(), std::nullopt); }},
    {"revert shortcut stored",
     one(Settings::revertShortcut.name, R"({"keyCode":7,"modifiers":64})"),
     [] { EXPECT_EQ(Settings::revertShortcut.get(), Shortcut(7, ModifierKeys::leftCommand)); }},
    {"revert shortcut of the wrong shape", one(Settings::revertShortcut.name, "[7, 64]"),
     [] { EXPECT_EQ(Settings::revertShortcut.get(), Settings::defaultRevertShortcut()); }},
    {"vocabulary entry without aliases",
     one(Settings::userVocab.name, R"([{"term":"Qt","aliases":[]},{"term":"x"}])"),
     [] { EXPECT_TRUE(Settings::userVocab.get().isEmpty()); }},
    {"vocabulary stored", one(Settings::userVocab.name, R"([{"aliases":["큐티"],"term":"Qt"}])"),
     [] {
         // The file has "aliases" before "term", so the order of keys does not matter. In the row
         // before, one entry without "aliases" empties the whole list, although its neighbour is
         // complete.
         EXPECT_EQ(Settings::userVocab.get(), (QList<UserVocabEntry>{{"Qt", {"큐티"}}}));
     }},

    {"server URL from outside", one(Settings::serverURL.name, "ws://127.0.0.1:8080/v1/dictate"),
     [] {
         EXPECT_EQ(Settings::serverURL.get(), QUrl("ws://127.0.0.1:8080/v1/dictate"));
         // Any usable address that differs from the default counts as the user's own. The rows
         // after it show that an unparsable or empty address falls back, and that storing the
         // default address outright still counts as using the default.
         EXPECT_FALSE(Settings::usesDefaultServer());
     }},
    {"server URL that does not parse", one(Settings::serverURL.name, "ws://exa mple/"),
     [] { EXPECT_TRUE(Settings::usesDefaultServer()); }},
    {"server URL empty", one(Settings::serverURL.name, ""),
     [] { EXPECT_TRUE(Settings::usesDefaultServer()); }},
    {"server URL equal to the default",
     one(Settings::serverURL.name, "wss://dictate.ombrix.dev/v1/dictate"),
     [] { EXPECT_TRUE(Settings::usesDefaultServer()); }},

    {"input device", one(Settings::inputDeviceUID.name, "alsa_input.usb-mic"),
     [] { EXPECT_EQ(Settings::inputDeviceUID.get(), "alsa_input.usb-mic"); }},
    {"input device number", one(Settings::inputDeviceUID.name, 3),
     [] { EXPECT_EQ(Settings::inputDeviceUID.get(), std::nullopt); }},

    {"hand-off model trimmed of blanks",
     one(Settings::handoffModel.name, QString::fromUtf8(" \t sonnet\u3000\u00a0")),
     [] { EXPECT_EQ(Settings::handoffModel.get(), "sonnet"); }},
    {"hand-off model keeps a line break", one(Settings::handoffModel.name, "sonnet\n "),
     [] { EXPECT_EQ(Settings::handoffModel.get(), "sonnet\n"); }},
    {"hand-off model blank", one(Settings::handoffModel.name, " \t "),
     [] { EXPECT_EQ(Settings::handoffModel.get(), "opus"); }},
    {"hand-off model number", one(Settings::handoffModel.name, 4),
     [] { EXPECT_EQ(Settings::handoffModel.get(), "opus"); }},
    {"allowed tools untouched", one(Settings::handoffAllowedTools.name, "  Bash(git:*) "),
     [] { EXPECT_EQ(Settings::handoffAllowedTools.get(), "  Bash(git:*) "); }},

    {"typed characters",
     one(Settings::usageTypedChars.name, QJsonObject{{"2025-03-04", 1532}, {"2025-03-05", 7}}),
     [] {
         // Counts have to be whole numbers. In the next row a single 1.5 makes the whole map
         // empty, and the valid day beside it is lost too.
         EXPECT_EQ(Settings::usageTypedChars.get(),
                   (QMap<QString, qint64>{{"2025-03-04", 1532}, {"2025-03-05", 7}}));
     }},
    {"typed characters with a fraction",
     one(Settings::usageTypedChars.name, QJsonObject{{"2025-03-04", 1532}, {"2025-03-05", 1.5}}),
     [] { EXPECT_TRUE(Settings::usageTypedChars.get().isEmpty()); }},
    {"pending restore data",
     one(Settings::duckPendingRestore.name,
         QJsonObject{{"$data", QString::fromLatin1(QByteArray(R"({"deviceID":3})").toBase64())}}),
     [] { EXPECT_EQ(Settings::duckPendingRestore.get(), QByteArray(R"({"deviceID":3})")); }},
    {"pending restore as text", one(Settings::duckPendingRestore.name, R"({"deviceID":3})"),
     [] { EXPECT_EQ(Settings::duckPendingRestore.get(), std::nullopt); }},
};

TEST_F(SettingsTest, ReadingRules)
{
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.what);
        // Each row replaces the complete file, so the rows do not depend on their order and need
        // no clean-up between them.
        writeObject(rule.stored);
        rule.check();
        EXPECT_EQ(fileObject(), rule.stored); // reading never writes
    }
}

TEST_F(SettingsTest, SettersStoreTheDocumentedForms)
{
    // This shortcut is made of a modifier alone. Its stored form has no "keyCode" at all, and fn
    // is written as 256.
    const ShortcutBinding binding{
        QUuid::fromString(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")),
        Shortcut(ModifierKeys::fn), TriggerMode::hold};
    Settings::shortcutBindings.set({binding});
    // The text is compared exactly, which fixes the details: compact JSON, sorted keys and an
    // upper-case id, although the id was given in lower case.
    EXPECT_EQ(
        fileObject().value("shortcutBindings"),
        QJsonValue(
            R"([{"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","mode":"hold","shortcut":{"modifiers":256}}])"));
    EXPECT_EQ(Settings::shortcutBindings.get(), QList<ShortcutBinding>{binding});
    // An empty list has to be stored as "[]" and not by removing the key, because an absent key
    // would bring the default bindings back.
    Settings::shortcutBindings.set({});
    EXPECT_EQ(fileObject().value("shortcutBindings"), QJsonValue("[]"));
    EXPECT_TRUE(Settings::shortcutBindings.get().isEmpty());

    Settings::commandShortcut.set(std::nullopt);
    // "No shortcut" is stored as the text "null" for the same reason. A JSON null would remove the
    // key, and the next read would return the default shortcut.
    EXPECT_EQ(fileObject().value("commandShortcut"), QJsonValue("null"));
    // A second store on the same path knows nothing of what the standard one remembers, so it
    // proves that the value reached the disk.
    EXPECT_EQ(DefaultsStore(settingsPath()).value("commandShortcut"),
              QJsonValue("null")); // after a restart
    EXPECT_EQ(Settings::commandShortcut.get(), std::nullopt);
    Settings::commandShortcut.set(binding);
    EXPECT_EQ(Settings::commandShortcut.get(), binding);

    Settings::revertShortcut.set(std::nullopt);
    EXPECT_EQ(fileObject().value("revertShortcut"), QJsonValue("null"));
    EXPECT_EQ(Settings::revertShortcut.get(), std::nullopt);
    Settings::revertShortcut.set(Settings::defaultRevertShortcut());
    // This shortcut does have a key, so "keyCode" appears here, unlike in the modifier-only
    // binding above.
    EXPECT_EQ(fileObject().value("revertShortcut"), QJsonValue(R"({"keyCode":6,"modifiers":69})"));

    Settings::inputDeviceUID.set(QStringLiteral("usb-mic"));
    EXPECT_EQ(Settings::inputDeviceUID.get(), "usb-mic");
    // For the input device, nothing chosen is also the default, so here clearing removes the key
    // instead of storing "null".
    Settings::inputDeviceUID.set(std::nullopt);
    EXPECT_FALSE(fileObject().contains("inputDeviceUID"));
    EXPECT_EQ(Settings::inputDeviceUID.get(), std::nullopt);

    // One call spreads the struct over three separate keys. Each value differs from its default,
    // so a field that was not written would show below.
    const ModeSettings modes{false, DictationMode::daily, {{terminal, DictationMode::dev}}};
    Settings::setModeSettings(modes);
    EXPECT_EQ(fileObject().value("autoModeEnabled"), QJsonValue(false));
    EXPECT_EQ(fileObject().value("manualMode"), QJsonValue("daily"));
    EXPECT_EQ(fileObject().value("appModeOverrides"), QJsonValue(QJsonObject{{terminal, "dev"}}));
    EXPECT_EQ(Settings::modeSettings(), modes);

    // "Qt" has no aliases, which is allowed, but the empty array must still be written: the
    // reading rule rejects an entry without that field.
    Settings::userVocab.set({{"Qt", {}}, {"CMake", {"씨메이크", "시메이크"}}});
    EXPECT_EQ(Settings::userVocab.get(),
              (QList<UserVocabEntry>{{"Qt", {}}, {"CMake", {"씨메이크", "시메이크"}}}));
    // The stored value is text, so it has to be parsed a second time. Comparing objects leaves the
    // order of the keys free, while at(0) checks that the order of the entries is kept.
    const QJsonDocument vocab =
        QJsonDocument::fromJson(fileObject().value("userVocab").toString().toUtf8());
    EXPECT_EQ(vocab.array().at(0),
              QJsonValue(QJsonObject{{"term", "Qt"}, {"aliases", QJsonArray{}}}));

    Settings::dictationLanguage.set(DictationLanguage::ja);
    EXPECT_EQ(fileObject().value("dictationLanguage"), QJsonValue("ja"));
    Settings::maxToggleSeconds.set(30);
    EXPECT_EQ(fileObject().value("maxToggleSeconds"), QJsonValue(30));
    Settings::duckRatio.set(0.4);
    EXPECT_EQ(Settings::duckRatio.get(), 0.4);

    const QByteArray pending = R"({"deviceID":3,"original":0.8,"ducked":0.16})";
    // The bytes are themselves JSON, but they are kept as opaque data: the getter must return the
    // same bytes, and the reading rules above refuse the same kind of content stored as text.
    Settings::duckPendingRestore.set(pending);
    EXPECT_EQ(Settings::duckPendingRestore.get(), pending);
    // Clearing removes the key, so no pending restore is left for a later start to find.
    Settings::duckPendingRestore.set(std::nullopt);
    EXPECT_FALSE(fileObject().contains("duckPendingRestore"));

    Settings::usageTypedChars.set({{"2025-03-04", 12}});
    // The dot is part of one flat key name; there is no nested "usage" object.
    EXPECT_EQ(fileObject().value("usage.typedChars"), QJsonValue(QJsonObject{{"2025-03-04", 12}}));

    // Every Boolean setter stores a JSON boolean that its getter reads back.
    for (const Settings::Key<bool>& key :
         {Settings::onboardingDone, Settings::polishEnabled, Settings::autoModeEnabled,
          Settings::showOverlay, Settings::duckMedia, Settings::diagnosticRecording,
          Settings::keepHistory, Settings::enterCommandEnabled, Settings::projectVocabAuto,
          Settings::projectVocabAgent, Settings::projectVocabAgentConsented,
          Settings::vocabSuggestEnabled, Settings::handoffEnabled, Settings::handoffBypass}) {
        SCOPED_TRACE(key.name);
        // Both values are tried, so one of them equals the default whichever setting it is.
        for (bool value : {true, false}) {
            key.set(value);
            // A value equal to the default must be written too. Had the setter skipped it, value()
            // would return undefined here, which is not equal to false or true.
            EXPECT_EQ(fileObject().value(QLatin1String(key.name)), QJsonValue(value));
            EXPECT_EQ(key.get(), value);
        }
    }
}

// The keys set from outside only have no setter the application could call.
template <typename K>
concept Settable = requires(const K& key, typename K::Value value)
{
    // A requires expression only asks whether this call would compile; nothing is executed or
    // stored.
    key.set(value);
};
// The positive case guards the ones below: a concept that no key could satisfy would let the
// negative checks pass without proving anything.
static_assert(Settable<decltype(Settings::inputDeviceUID)>);
// Checked while compiling, so giving one of these keys a setter breaks the build and not just a
// test run.
static_assert(!Settable<decltype(Settings::serverURL)>);
static_assert(!Settable<decltype(Settings::handoffModel)>);
static_assert(!Settable<decltype(Settings::handoffAllowedTools)>);

TEST_F(SettingsTest, AWriteAfterACorruptFileKeepsTheOldFileAside)
{
    // The text is cut in the middle of a value, but it has a complete "onboardingDone": true
    // before the cut.
    writeFile("{\"onboardingDone\": true, \"polishEnabled\": fals");
    Settings::showOverlay.set(false);
    EXPECT_FALSE(Settings::showOverlay.get());
    // False shows that the write started from an empty set of values and did not rescue the
    // readable part. That part survives only in the copy counted below.
    EXPECT_FALSE(Settings::onboardingDone.get());
    const QStringList aside = QDir(configHome.path() + "/dev.ombrix.mac")
                                  .entryList({"defaults.json.corrupt-*"}, QDir::Files);
    EXPECT_EQ(aside.size(), 1);
}

} // namespace
