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
const bool configHomeSet = [] {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    return true;
}();

QString settingsPath()
{
    return configHome.path() + "/dev.ombrix.mac/defaults.json";
}

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configHomeSet);
        ASSERT_EQ(DefaultsStore::standard().path(), settingsPath());
        QDir(configHome.path() + "/dev.ombrix.mac").removeRecursively();
    }

    // As a user or a test editing the file by hand.
    static void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(configHome.path() + "/dev.ombrix.mac");
        QFile f(settingsPath());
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
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QJsonObject fileObject() { return QJsonDocument::fromJson(fileBytes()).object(); }
};

DictationLanguage systemLanguage()
{
    return defaultDictationLanguage(QLocale::system().uiLanguages());
}

void expectEveryDefault()
{
    EXPECT_EQ(Settings::serverURL(), Settings::defaultServerURL());
    EXPECT_EQ(Settings::defaultServerURL().scheme(), "wss");
    EXPECT_EQ(Settings::defaultServerURL().path(), "/v1/dictate");
    EXPECT_TRUE(Settings::usesDefaultServer());
    EXPECT_FALSE(Settings::onboardingDone());
    EXPECT_TRUE(Settings::polishEnabled());
    EXPECT_EQ(Settings::polishMode(), PolishMode::minimal);

    const QList<ShortcutBinding> bindings = Settings::shortcutBindings();
    const QList<ShortcutBinding> defaults = ShortcutBinding::defaults();
    ASSERT_EQ(bindings.size(), defaults.size());
    for (int i = 0; i < bindings.size(); ++i) {
        EXPECT_EQ(bindings[i].shortcut, defaults[i].shortcut);
        EXPECT_EQ(bindings[i].mode, defaults[i].mode);
    }
    const auto command = Settings::commandShortcut();
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->shortcut, ShortcutBinding::defaultCommand().shortcut);
    EXPECT_EQ(command->mode, TriggerMode::hold);

    EXPECT_TRUE(Settings::autoModeEnabled());
    EXPECT_EQ(Settings::manualMode(), DictationMode::dev);
    EXPECT_TRUE(Settings::appModeOverrides().isEmpty());
    EXPECT_EQ(Settings::modeSettings(), ModeSettings{});
    EXPECT_TRUE(Settings::showOverlay());
    EXPECT_TRUE(Settings::duckMedia());
    EXPECT_EQ(Settings::dictationLanguage(), systemLanguage());
    EXPECT_EQ(Settings::inputDeviceUID(), std::nullopt);
    EXPECT_EQ(Settings::duckRatio(), 0.2);
    EXPECT_FALSE(Settings::diagnosticRecording());
    EXPECT_EQ(Settings::maxToggleSeconds(), 120);
    EXPECT_EQ(Settings::defaultMaxToggleSeconds, 120);
    EXPECT_TRUE(Settings::keepHistory());
    EXPECT_EQ(Settings::revertShortcut(), Settings::defaultRevertShortcut());
    EXPECT_FALSE(Settings::enterCommandEnabled());
    EXPECT_TRUE(Settings::userVocab().isEmpty());

    EXPECT_TRUE(Settings::projectVocabAuto());
    EXPECT_FALSE(Settings::projectVocabAgent());
    EXPECT_FALSE(Settings::projectVocabAgentConsented());
    EXPECT_TRUE(Settings::vocabSuggestEnabled());
    EXPECT_FALSE(Settings::handoffEnabled());
    EXPECT_FALSE(Settings::handoffBypass());
    EXPECT_EQ(Settings::handoffModel(), "opus");
    EXPECT_EQ(Settings::handoffAllowedTools(), std::nullopt);
    EXPECT_EQ(Settings::duckPendingRestore(), std::nullopt);
    EXPECT_TRUE(Settings::usageTypedChars().isEmpty());
}

const char* const allKeys[] = {
    SettingsKey::serverURL,           SettingsKey::onboardingDone,
    SettingsKey::polishEnabled,       SettingsKey::shortcutBindings,
    SettingsKey::commandShortcut,     SettingsKey::autoModeEnabled,
    SettingsKey::manualMode,          SettingsKey::appModeOverrides,
    SettingsKey::showOverlay,         SettingsKey::duckMedia,
    SettingsKey::dictationLanguage,   SettingsKey::inputDeviceUID,
    SettingsKey::duckRatio,           SettingsKey::diagnosticRecording,
    SettingsKey::maxToggleSeconds,    SettingsKey::keepHistory,
    SettingsKey::revertShortcut,      SettingsKey::enterCommandEnabled,
    SettingsKey::userVocab,           SettingsKey::projectVocabAuto,
    SettingsKey::projectVocabAgent,   SettingsKey::projectVocabAgentConsented,
    SettingsKey::vocabSuggestEnabled, SettingsKey::handoffEnabled,
    SettingsKey::handoffBypass,       SettingsKey::handoffModel,
    SettingsKey::handoffAllowedTools, SettingsKey::duckPendingRestore,
    SettingsKey::usageTypedChars,
};

TEST_F(SettingsTest, EmptyStoreGivesEveryDefaultAndReadingWritesNothing)
{
    expectEveryDefault();
    EXPECT_FALSE(QFile::exists(settingsPath()));
    EXPECT_FALSE(QDir(configHome.path() + "/dev.ombrix.mac").exists());
}

TEST_F(SettingsTest, HostileFilesGiveEveryDefaultAndAreLeftAsTheyWere)
{
    QList<QByteArray> files = {
        "{\"polishEnabled\": false, \"showOverlay\": fa",
        "[true]",
        "null",
        "\x89PNG\r\n\x1a\n",
    };
    // Every key holding a value of a type no reading accepts.
    for (const QJsonValue& wrong :
         {QJsonValue(QJsonArray{1, "a"}), QJsonValue(QJsonObject{{"a", "b"}}), QJsonValue()}) {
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
        EXPECT_EQ(fileBytes(), bytes);
    }
}

struct Rule
{
    const char* what;
    QJsonObject stored;
    std::function<void()> check;
};

QJsonObject one(const char* key, const QJsonValue& value)
{
    return {{QLatin1String(key), value}};
}

const QString terminal = QStringLiteral("com.apple.Terminal");
const char* const bindingText =
    R"([{"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","shortcut":{"keyCode":6,"modifiers":1},"mode":"toggle"}])";

const std::vector<Rule> rules = {
    {"toggle limit 0", one(SettingsKey::maxToggleSeconds, 0),
     [] { EXPECT_EQ(Settings::maxToggleSeconds(), 120); }},
    {"toggle limit -5", one(SettingsKey::maxToggleSeconds, -5),
     [] { EXPECT_EQ(Settings::maxToggleSeconds(), 120); }},
    {"toggle limit 45", one(SettingsKey::maxToggleSeconds, 45),
     [] { EXPECT_EQ(Settings::maxToggleSeconds(), 45); }},
    {"toggle limit 0.5", one(SettingsKey::maxToggleSeconds, 0.5),
     [] { EXPECT_EQ(Settings::maxToggleSeconds(), 0.5); }},
    {"toggle limit as text", one(SettingsKey::maxToggleSeconds, "45"),
     [] { EXPECT_EQ(Settings::maxToggleSeconds(), 120); }},

    {"duck ratio 0.5", one(SettingsKey::duckRatio, 0.5),
     [] { EXPECT_EQ(Settings::duckRatio(), 0.5); }},
    {"duck ratio 0 is kept", one(SettingsKey::duckRatio, 0),
     [] { EXPECT_EQ(Settings::duckRatio(), 0); }},
    {"duck ratio as text", one(SettingsKey::duckRatio, "0.5"),
     [] { EXPECT_EQ(Settings::duckRatio(), 0.2); }},
    {"duck ratio negative", one(SettingsKey::duckRatio, -0.3),
     [] { EXPECT_EQ(Settings::duckRatio(), 0.2); }},
    {"duck ratio boolean", one(SettingsKey::duckRatio, false),
     [] { EXPECT_EQ(Settings::duckRatio(), 0.2); }},

    {"default-true boolean false", one(SettingsKey::polishEnabled, false),
     [] {
         EXPECT_FALSE(Settings::polishEnabled());
         EXPECT_EQ(Settings::polishMode(), PolishMode::off);
     }},
    {"default-true boolean as number 0", one(SettingsKey::showOverlay, 0),
     [] { EXPECT_FALSE(Settings::showOverlay()); }},
    {"default-true boolean as number 1", one(SettingsKey::duckMedia, 1),
     [] { EXPECT_TRUE(Settings::duckMedia()); }},
    {"default-true boolean as text", one(SettingsKey::keepHistory, "false"),
     [] { EXPECT_TRUE(Settings::keepHistory()); }},
    {"default-false boolean as number 2", one(SettingsKey::onboardingDone, 2),
     [] { EXPECT_TRUE(Settings::onboardingDone()); }},
    {"default-false boolean as text", one(SettingsKey::handoffEnabled, "YES"),
     [] { EXPECT_FALSE(Settings::handoffEnabled()); }},

    {"manual mode daily", one(SettingsKey::manualMode, "daily"),
     [] { EXPECT_EQ(Settings::manualMode(), DictationMode::daily); }},
    {"manual mode Daily", one(SettingsKey::manualMode, "Daily"),
     [] { EXPECT_EQ(Settings::manualMode(), DictationMode::dev); }},
    {"manual mode other word", one(SettingsKey::manualMode, "fast"),
     [] { EXPECT_EQ(Settings::manualMode(), DictationMode::dev); }},
    {"manual mode number", one(SettingsKey::manualMode, 1),
     [] { EXPECT_EQ(Settings::manualMode(), DictationMode::dev); }},
    {"overrides drop values that are no mode",
     one(SettingsKey::appModeOverrides,
         QJsonObject{{terminal, "daily"}, {"org.example.app", "fast"}}),
     [] {
         EXPECT_EQ(Settings::appModeOverrides(),
                   (QMap<QString, DictationMode>{{terminal, DictationMode::daily}}));
     }},
    {"overrides with a non-string value read as empty",
     one(SettingsKey::appModeOverrides, QJsonObject{{terminal, "daily"}, {"org.example.app", 1}}),
     [] { EXPECT_TRUE(Settings::appModeOverrides().isEmpty()); }},

    {"language ja", one(SettingsKey::dictationLanguage, "ja"),
     [] { EXPECT_EQ(Settings::dictationLanguage(), DictationLanguage::ja); }},
    {"language ko", one(SettingsKey::dictationLanguage, "ko"),
     [] { EXPECT_EQ(Settings::dictationLanguage(), DictationLanguage::ko); }},
    {"language en", one(SettingsKey::dictationLanguage, "en"),
     [] { EXPECT_EQ(Settings::dictationLanguage(), systemLanguage()); }},
    {"language JA", one(SettingsKey::dictationLanguage, "JA"),
     [] { EXPECT_EQ(Settings::dictationLanguage(), systemLanguage()); }},

    {"bindings []", one(SettingsKey::shortcutBindings, "[]"),
     [] { EXPECT_TRUE(Settings::shortcutBindings().isEmpty()); }},
    {"bindings not JSON", one(SettingsKey::shortcutBindings, "[{"),
     [] { EXPECT_EQ(Settings::shortcutBindings().size(), 2); }},
    {"bindings with one bad element",
     one(SettingsKey::shortcutBindings,
         R"([{"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","shortcut":{"modifiers":1},"mode":"Hold"}])"),
     [] { EXPECT_EQ(Settings::shortcutBindings().size(), 2); }},
    {"bindings as a JSON array, not text", one(SettingsKey::shortcutBindings, QJsonArray{}),
     [] { EXPECT_EQ(Settings::shortcutBindings().size(), 2); }},
    {"bindings stored", one(SettingsKey::shortcutBindings, bindingText),
     [] {
         const QList<ShortcutBinding> b = Settings::shortcutBindings();
         ASSERT_EQ(b.size(), 1);
         EXPECT_EQ(b[0].id,
                   QUuid::fromString(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")));
         EXPECT_EQ(b[0].shortcut, Shortcut(6, ModifierKeys::leftControl));
         EXPECT_EQ(b[0].mode, TriggerMode::toggle);
     }},
    {"command shortcut null", one(SettingsKey::commandShortcut, "null"),
     [] { EXPECT_EQ(Settings::commandShortcut(), std::nullopt); }},
    {"command shortcut garbage", one(SettingsKey::commandShortcut, "nul"),
     [] {
         EXPECT_EQ(Settings::commandShortcut()->shortcut,
                   ShortcutBinding::defaultCommand().shortcut);
     }},
    {"command shortcut JSON null value", one(SettingsKey::commandShortcut, QJsonValue::Null),
     [] { EXPECT_TRUE(Settings::commandShortcut().has_value()); }},
    {"revert shortcut null", one(SettingsKey::revertShortcut, "null"),
     [] { EXPECT_EQ(Settings::revertShortcut(), std::nullopt); }},
    {"revert shortcut stored", one(SettingsKey::revertShortcut, R"({"keyCode":7,"modifiers":64})"),
     [] { EXPECT_EQ(Settings::revertShortcut(), Shortcut(7, ModifierKeys::leftCommand)); }},
    {"revert shortcut of the wrong shape", one(SettingsKey::revertShortcut, "[7, 64]"),
     [] { EXPECT_EQ(Settings::revertShortcut(), Settings::defaultRevertShortcut()); }},
    {"vocabulary entry without aliases",
     one(SettingsKey::userVocab, R"([{"term":"Qt","aliases":[]},{"term":"x"}])"),
     [] { EXPECT_TRUE(Settings::userVocab().isEmpty()); }},
    {"vocabulary stored", one(SettingsKey::userVocab, R"([{"aliases":["큐티"],"term":"Qt"}])"),
     [] {
         EXPECT_EQ(Settings::userVocab(), (QList<UserVocabEntry>{{"Qt", {"큐티"}}}));
     }},

    {"server URL from outside", one(SettingsKey::serverURL, "ws://127.0.0.1:8080/v1/dictate"),
     [] {
         EXPECT_EQ(Settings::serverURL(), QUrl("ws://127.0.0.1:8080/v1/dictate"));
         EXPECT_FALSE(Settings::usesDefaultServer());
     }},
    {"server URL that does not parse", one(SettingsKey::serverURL, "ws://exa mple/"),
     [] { EXPECT_TRUE(Settings::usesDefaultServer()); }},
    {"server URL empty", one(SettingsKey::serverURL, ""),
     [] { EXPECT_TRUE(Settings::usesDefaultServer()); }},
    {"server URL equal to the default",
     one(SettingsKey::serverURL, "wss://dictate.ombrix.dev/v1/dictate"),
     [] { EXPECT_TRUE(Settings::usesDefaultServer()); }},

    {"input device", one(SettingsKey::inputDeviceUID, "alsa_input.usb-mic"),
     [] { EXPECT_EQ(Settings::inputDeviceUID(), "alsa_input.usb-mic"); }},
    {"input device number", one(SettingsKey::inputDeviceUID, 3),
     [] { EXPECT_EQ(Settings::inputDeviceUID(), std::nullopt); }},

    {"hand-off model trimmed of blanks",
     one(SettingsKey::handoffModel, QString::fromUtf8(" \t sonnet\u3000\u00a0")),
     [] { EXPECT_EQ(Settings::handoffModel(), "sonnet"); }},
    {"hand-off model keeps a line break", one(SettingsKey::handoffModel, "sonnet\n "),
     [] { EXPECT_EQ(Settings::handoffModel(), "sonnet\n"); }},
    {"hand-off model blank", one(SettingsKey::handoffModel, " \t "),
     [] { EXPECT_EQ(Settings::handoffModel(), "opus"); }},
    {"hand-off model number", one(SettingsKey::handoffModel, 4),
     [] { EXPECT_EQ(Settings::handoffModel(), "opus"); }},
    {"allowed tools untouched", one(SettingsKey::handoffAllowedTools, "  Bash(git:*) "),
     [] { EXPECT_EQ(Settings::handoffAllowedTools(), "  Bash(git:*) "); }},

    {"typed characters",
     one(SettingsKey::usageTypedChars, QJsonObject{{"2025-03-04", 1532}, {"2025-03-05", 7}}),
     [] {
         EXPECT_EQ(Settings::usageTypedChars(),
                   (QMap<QString, qint64>{{"2025-03-04", 1532}, {"2025-03-05", 7}}));
     }},
    {"typed characters with a fraction",
     one(SettingsKey::usageTypedChars, QJsonObject{{"2025-03-04", 1532}, {"2025-03-05", 1.5}}),
     [] { EXPECT_TRUE(Settings::usageTypedChars().isEmpty()); }},
    {"pending restore data",
     one(SettingsKey::duckPendingRestore,
         QJsonObject{{"$data", QString::fromLatin1(QByteArray(R"({"deviceID":3})").toBase64())}}),
     [] { EXPECT_EQ(Settings::duckPendingRestore(), QByteArray(R"({"deviceID":3})")); }},
    {"pending restore as text", one(SettingsKey::duckPendingRestore, R"({"deviceID":3})"),
     [] { EXPECT_EQ(Settings::duckPendingRestore(), std::nullopt); }},
};

TEST_F(SettingsTest, ReadingRules)
{
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.what);
        writeObject(rule.stored);
        rule.check();
        EXPECT_EQ(fileObject(), rule.stored); // reading never writes
    }
}

TEST_F(SettingsTest, SettersStoreTheDocumentedForms)
{
    const ShortcutBinding binding{
        QUuid::fromString(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")),
        Shortcut(ModifierKeys::fn), TriggerMode::hold};
    Settings::setShortcutBindings({binding});
    EXPECT_EQ(
        fileObject().value("shortcutBindings"),
        QJsonValue(
            R"([{"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","mode":"hold","shortcut":{"modifiers":256}}])"));
    EXPECT_EQ(Settings::shortcutBindings(), QList<ShortcutBinding>{binding});
    Settings::setShortcutBindings({});
    EXPECT_EQ(fileObject().value("shortcutBindings"), QJsonValue("[]"));
    EXPECT_TRUE(Settings::shortcutBindings().isEmpty());

    Settings::setCommandShortcut(std::nullopt);
    EXPECT_EQ(fileObject().value("commandShortcut"), QJsonValue("null"));
    EXPECT_EQ(DefaultsStore(settingsPath()).value("commandShortcut"),
              QJsonValue("null")); // after a restart
    EXPECT_EQ(Settings::commandShortcut(), std::nullopt);
    Settings::setCommandShortcut(binding);
    EXPECT_EQ(Settings::commandShortcut(), binding);

    Settings::setRevertShortcut(std::nullopt);
    EXPECT_EQ(fileObject().value("revertShortcut"), QJsonValue("null"));
    EXPECT_EQ(Settings::revertShortcut(), std::nullopt);
    Settings::setRevertShortcut(Settings::defaultRevertShortcut());
    EXPECT_EQ(fileObject().value("revertShortcut"), QJsonValue(R"({"keyCode":6,"modifiers":69})"));

    Settings::setInputDeviceUID(QStringLiteral("usb-mic"));
    EXPECT_EQ(Settings::inputDeviceUID(), "usb-mic");
    Settings::setInputDeviceUID(std::nullopt);
    EXPECT_FALSE(fileObject().contains("inputDeviceUID"));
    EXPECT_EQ(Settings::inputDeviceUID(), std::nullopt);

    const ModeSettings modes{false, DictationMode::daily, {{terminal, DictationMode::dev}}};
    Settings::setModeSettings(modes);
    EXPECT_EQ(fileObject().value("autoModeEnabled"), QJsonValue(false));
    EXPECT_EQ(fileObject().value("manualMode"), QJsonValue("daily"));
    EXPECT_EQ(fileObject().value("appModeOverrides"), QJsonValue(QJsonObject{{terminal, "dev"}}));
    EXPECT_EQ(Settings::modeSettings(), modes);

    Settings::setUserVocab({{"Qt", {}}, {"CMake", {"씨메이크", "시메이크"}}});
    EXPECT_EQ(Settings::userVocab(),
              (QList<UserVocabEntry>{{"Qt", {}}, {"CMake", {"씨메이크", "시메이크"}}}));
    const QJsonDocument vocab =
        QJsonDocument::fromJson(fileObject().value("userVocab").toString().toUtf8());
    EXPECT_EQ(vocab.array().at(0),
              QJsonValue(QJsonObject{{"term", "Qt"}, {"aliases", QJsonArray{}}}));

    Settings::setDictationLanguage(DictationLanguage::ja);
    EXPECT_EQ(fileObject().value("dictationLanguage"), QJsonValue("ja"));
    Settings::setMaxToggleSeconds(30);
    EXPECT_EQ(fileObject().value("maxToggleSeconds"), QJsonValue(30));
    Settings::setDuckRatio(0.4);
    EXPECT_EQ(Settings::duckRatio(), 0.4);

    const QByteArray pending = R"({"deviceID":3,"original":0.8,"ducked":0.16})";
    Settings::setDuckPendingRestore(pending);
    EXPECT_EQ(Settings::duckPendingRestore(), pending);
    Settings::setDuckPendingRestore(std::nullopt);
    EXPECT_FALSE(fileObject().contains("duckPendingRestore"));

    Settings::setUsageTypedChars({{"2025-03-04", 12}});
    EXPECT_EQ(fileObject().value("usage.typedChars"), QJsonValue(QJsonObject{{"2025-03-04", 12}}));

    // Every Boolean setter stores a JSON boolean that its getter reads back.
    struct BoolKey
    {
        const char* key;
        void (*set)(bool);
        bool (*get)();
    } booleans[] = {
        {SettingsKey::onboardingDone, Settings::setOnboardingDone, Settings::onboardingDone},
        {SettingsKey::polishEnabled, Settings::setPolishEnabled, Settings::polishEnabled},
        {SettingsKey::autoModeEnabled, Settings::setAutoModeEnabled, Settings::autoModeEnabled},
        {SettingsKey::showOverlay, Settings::setShowOverlay, Settings::showOverlay},
        {SettingsKey::duckMedia, Settings::setDuckMedia, Settings::duckMedia},
        {SettingsKey::diagnosticRecording, Settings::setDiagnosticRecording,
         Settings::diagnosticRecording},
        {SettingsKey::keepHistory, Settings::setKeepHistory, Settings::keepHistory},
        {SettingsKey::enterCommandEnabled, Settings::setEnterCommandEnabled,
         Settings::enterCommandEnabled},
        {SettingsKey::projectVocabAuto, Settings::setProjectVocabAuto, Settings::projectVocabAuto},
        {SettingsKey::projectVocabAgent, Settings::setProjectVocabAgent,
         Settings::projectVocabAgent},
        {SettingsKey::projectVocabAgentConsented, Settings::setProjectVocabAgentConsented,
         Settings::projectVocabAgentConsented},
        {SettingsKey::vocabSuggestEnabled, Settings::setVocabSuggestEnabled,
         Settings::vocabSuggestEnabled},
        {SettingsKey::handoffEnabled, Settings::setHandoffEnabled, Settings::handoffEnabled},
        {SettingsKey::handoffBypass, Settings::setHandoffBypass, Settings::handoffBypass},
    };
    for (const BoolKey& b : booleans) {
        SCOPED_TRACE(b.key);
        for (bool value : {true, false}) {
            b.set(value);
            EXPECT_EQ(fileObject().value(QLatin1String(b.key)), QJsonValue(value));
            EXPECT_EQ(b.get(), value);
        }
    }
}

TEST_F(SettingsTest, AWriteAfterACorruptFileKeepsTheOldFileAside)
{
    writeFile("{\"onboardingDone\": true, \"polishEnabled\": fals");
    Settings::setShowOverlay(false);
    EXPECT_FALSE(Settings::showOverlay());
    EXPECT_FALSE(Settings::onboardingDone());
    const QStringList aside = QDir(configHome.path() + "/dev.ombrix.mac")
                                  .entryList({"defaults.json.corrupt-*"}, QDir::Files);
    EXPECT_EQ(aside.size(), 1);
}

} // namespace
