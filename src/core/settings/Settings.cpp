#include "core/settings/Settings.h"

#include "core/common/JsonInteger.h"
#include "core/settings/DefaultsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

DefaultsStore& store()
{
    return DefaultsStore::standard();
}

std::optional<QJsonValue> stored(const char* key)
{
    return store().value(QLatin1String(key));
}

bool readBool(const char* key, bool fallback)
{
    const auto v = stored(key);
    if (v && v->isBool()) {
        return v->toBool();
    }
    if (v && v->isDouble()) {
        return v->toDouble() != 0;
    }
    return fallback;
}

std::optional<double> readNumber(const char* key)
{
    const auto v = stored(key);
    if (v && v->isDouble()) {
        return v->toDouble();
    }
    return std::nullopt;
}

std::optional<QString> readString(const char* key)
{
    const auto v = stored(key);
    if (v && v->isString()) {
        return v->toString();
    }
    return std::nullopt;
}

void write(const char* key, const QJsonValue& value)
{
    store().setValue(QLatin1String(key), value); // a failure is logged by the store
}

// JSON-text keys: the value's compact JSON kept as a string.
std::optional<QJsonDocument> readJsonText(const char* key)
{
    const auto text = readString(key);
    if (!text) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    return document;
}

void writeJsonText(const char* key, const QJsonValue& value)
{
    QByteArray text;
    if (value.isArray()) {
        text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else if (value.isObject()) {
        text = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else {
        text = "null";
    }
    write(key, QString::fromUtf8(text));
}

bool storedNull(const char* key)
{
    return readString(key) == QStringLiteral("null");
}

template <typename T>
std::optional<QList<T>> decodeList(const std::optional<QJsonDocument>& document)
{
    if (!document || !document->isArray()) {
        return std::nullopt;
    }
    QList<T> list;
    for (const QJsonValue& element : document->array()) {
        auto decoded = T::fromJson(element);
        if (!decoded) {
            return std::nullopt; // one bad element spoils the whole list
        }
        list.append(std::move(*decoded));
    }
    return list;
}

template <typename T> QJsonArray encodeList(const QList<T>& list)
{
    QJsonArray array;
    for (const T& element : list) {
        array.append(element.toJson());
    }
    return array;
}

template <typename T> std::optional<T> decodeObject(const std::optional<QJsonDocument>& document)
{
    if (!document || !document->isObject()) {
        return std::nullopt;
    }
    return T::fromJson(document->object());
}

// Blanks as trimmed from the hand-off model: tabs and the Unicode space separators.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QUrl Settings::defaultServerURL()
{
    static const QUrl url(QStringLiteral("wss://dictate.ombrix.dev/v1/dictate"));
    return url;
}

QUrl Settings::serverURL()
{
    if (const auto text = readString(SettingsKey::serverURL)) {
        const QUrl url(*text, QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty()) {
            return url;
        }
    }
    return defaultServerURL();
}

bool Settings::usesDefaultServer()
{
    return serverURL() == defaultServerURL();
}

bool Settings::onboardingDone()
{
    return readBool(SettingsKey::onboardingDone, false);
}
void Settings::setOnboardingDone(bool value)
{
    write(SettingsKey::onboardingDone, value);
}

bool Settings::polishEnabled()
{
    return readBool(SettingsKey::polishEnabled, true);
}
void Settings::setPolishEnabled(bool value)
{
    write(SettingsKey::polishEnabled, value);
}

PolishMode Settings::polishMode()
{
    return polishEnabled() ? PolishMode::minimal : PolishMode::off;
}

QList<ShortcutBinding> Settings::shortcutBindings()
{
    return decodeList<ShortcutBinding>(readJsonText(SettingsKey::shortcutBindings))
        .value_or(ShortcutBinding::defaults());
}
void Settings::setShortcutBindings(const QList<ShortcutBinding>& value)
{
    writeJsonText(SettingsKey::shortcutBindings, encodeList(value));
}

std::optional<ShortcutBinding> Settings::commandShortcut()
{
    if (storedNull(SettingsKey::commandShortcut)) {
        return std::nullopt;
    }
    if (auto binding = decodeObject<ShortcutBinding>(readJsonText(SettingsKey::commandShortcut))) {
        return binding;
    }
    return ShortcutBinding::defaultCommand();
}
void Settings::setCommandShortcut(const std::optional<ShortcutBinding>& value)
{
    writeJsonText(SettingsKey::commandShortcut, value ? value->toJson() : QJsonValue());
}

bool Settings::autoModeEnabled()
{
    return readBool(SettingsKey::autoModeEnabled, true);
}
void Settings::setAutoModeEnabled(bool value)
{
    write(SettingsKey::autoModeEnabled, value);
}

DictationMode Settings::manualMode()
{
    return readString(SettingsKey::manualMode) == QStringLiteral("daily") ? DictationMode::daily
                                                                          : DictationMode::dev;
}
void Settings::setManualMode(DictationMode value)
{
    write(SettingsKey::manualMode, toRaw(value));
}

QMap<QString, DictationMode> Settings::appModeOverrides()
{
    QMap<QString, DictationMode> overrides;
    const auto v = stored(SettingsKey::appModeOverrides);
    if (!v || !v->isObject()) {
        return overrides;
    }
    const QJsonObject object = v->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            return {}; // not a map of strings at all
        }
        if (const auto mode = fromRaw<DictationMode>(it.value().toString())) {
            overrides.insert(it.key(), *mode);
        }
    }
    return overrides;
}
void Settings::setAppModeOverrides(const QMap<QString, DictationMode>& value)
{
    QJsonObject object;
    for (auto it = value.begin(); it != value.end(); ++it) {
        object.insert(it.key(), toRaw(it.value()));
    }
    write(SettingsKey::appModeOverrides, object);
}

ModeSettings Settings::modeSettings()
{
    return ModeSettings{autoModeEnabled(), manualMode(), appModeOverrides()};
}
void Settings::setModeSettings(const ModeSettings& value)
{
    setAutoModeEnabled(value.autoModeEnabled);
    setManualMode(value.manualMode);
    setAppModeOverrides(value.appModeOverrides);
}

bool Settings::showOverlay()
{
    return readBool(SettingsKey::showOverlay, true);
}
void Settings::setShowOverlay(bool value)
{
    write(SettingsKey::showOverlay, value);
}

bool Settings::duckMedia()
{
    return readBool(SettingsKey::duckMedia, true);
}
void Settings::setDuckMedia(bool value)
{
    write(SettingsKey::duckMedia, value);
}

DictationLanguage Settings::dictationLanguage()
{
    if (const auto text = readString(SettingsKey::dictationLanguage)) {
        if (const auto language = fromRaw<DictationLanguage>(*text)) {
            return *language;
        }
    }
    return defaultDictationLanguage(QLocale::system().uiLanguages());
}
void Settings::setDictationLanguage(DictationLanguage value)
{
    write(SettingsKey::dictationLanguage, toRaw(value));
}

std::optional<QString> Settings::inputDeviceUID()
{
    return readString(SettingsKey::inputDeviceUID);
}
void Settings::setInputDeviceUID(const std::optional<QString>& value)
{
    write(SettingsKey::inputDeviceUID, value ? QJsonValue(*value) : QJsonValue());
}

double Settings::duckRatio()
{
    const auto ratio = readNumber(SettingsKey::duckRatio);
    return ratio && *ratio >= 0 ? *ratio : 0.2;
}
void Settings::setDuckRatio(double value)
{
    write(SettingsKey::duckRatio, value);
}

bool Settings::diagnosticRecording()
{
    return readBool(SettingsKey::diagnosticRecording, false);
}
void Settings::setDiagnosticRecording(bool value)
{
    write(SettingsKey::diagnosticRecording, value);
}

double Settings::maxToggleSeconds()
{
    const auto seconds = readNumber(SettingsKey::maxToggleSeconds);
    return seconds && *seconds > 0 ? *seconds : defaultMaxToggleSeconds;
}
void Settings::setMaxToggleSeconds(double value)
{
    write(SettingsKey::maxToggleSeconds, value);
}

bool Settings::keepHistory()
{
    return readBool(SettingsKey::keepHistory, true);
}
void Settings::setKeepHistory(bool value)
{
    write(SettingsKey::keepHistory, value);
}

Shortcut Settings::defaultRevertShortcut()
{
    return Shortcut(
        6, {ModifierKeys::leftControl, ModifierKeys::leftOption, ModifierKeys::leftCommand});
}

std::optional<Shortcut> Settings::revertShortcut()
{
    if (storedNull(SettingsKey::revertShortcut)) {
        return std::nullopt;
    }
    if (auto shortcut = decodeObject<Shortcut>(readJsonText(SettingsKey::revertShortcut))) {
        return shortcut;
    }
    return defaultRevertShortcut();
}
void Settings::setRevertShortcut(const std::optional<Shortcut>& value)
{
    writeJsonText(SettingsKey::revertShortcut, value ? value->toJson() : QJsonValue());
}

bool Settings::enterCommandEnabled()
{
    return readBool(SettingsKey::enterCommandEnabled, false);
}
void Settings::setEnterCommandEnabled(bool value)
{
    write(SettingsKey::enterCommandEnabled, value);
}

QList<UserVocabEntry> Settings::userVocab()
{
    return decodeList<UserVocabEntry>(readJsonText(SettingsKey::userVocab))
        .value_or(QList<UserVocabEntry>());
}
void Settings::setUserVocab(const QList<UserVocabEntry>& value)
{
    writeJsonText(SettingsKey::userVocab, encodeList(value));
}

bool Settings::projectVocabAuto()
{
    return readBool(SettingsKey::projectVocabAuto, true);
}
void Settings::setProjectVocabAuto(bool value)
{
    write(SettingsKey::projectVocabAuto, value);
}
bool Settings::projectVocabAgent()
{
    return readBool(SettingsKey::projectVocabAgent, false);
}
void Settings::setProjectVocabAgent(bool value)
{
    write(SettingsKey::projectVocabAgent, value);
}
bool Settings::projectVocabAgentConsented()
{
    return readBool(SettingsKey::projectVocabAgentConsented, false);
}
void Settings::setProjectVocabAgentConsented(bool value)
{
    write(SettingsKey::projectVocabAgentConsented, value);
}
bool Settings::vocabSuggestEnabled()
{
    return readBool(SettingsKey::vocabSuggestEnabled, true);
}
void Settings::setVocabSuggestEnabled(bool value)
{
    write(SettingsKey::vocabSuggestEnabled, value);
}

bool Settings::handoffEnabled()
{
    return readBool(SettingsKey::handoffEnabled, false);
}
void Settings::setHandoffEnabled(bool value)
{
    write(SettingsKey::handoffEnabled, value);
}
bool Settings::handoffBypass()
{
    return readBool(SettingsKey::handoffBypass, false);
}
void Settings::setHandoffBypass(bool value)
{
    write(SettingsKey::handoffBypass, value);
}

QString Settings::handoffModel()
{
    const QString text = readString(SettingsKey::handoffModel).value_or(QString());
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return begin == end ? QStringLiteral("opus") : text.mid(begin, end - begin);
}

std::optional<QString> Settings::handoffAllowedTools()
{
    return readString(SettingsKey::handoffAllowedTools);
}

std::optional<QByteArray> Settings::duckPendingRestore()
{
    return store().data(QLatin1String(SettingsKey::duckPendingRestore));
}
void Settings::setDuckPendingRestore(const std::optional<QByteArray>& value)
{
    if (value) {
        store().setData(QLatin1String(SettingsKey::duckPendingRestore), *value);
    } else {
        store().remove(QLatin1String(SettingsKey::duckPendingRestore));
    }
}

QMap<QString, qint64> Settings::usageTypedChars()
{
    QMap<QString, qint64> days;
    const auto v = stored(SettingsKey::usageTypedChars);
    if (!v || !v->isObject()) {
        return days;
    }
    const QJsonObject object = v->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto count = jsonInteger(it.value());
        if (!count) {
            return {};
        }
        days.insert(it.key(), *count);
    }
    return days;
}
void Settings::setUsageTypedChars(const QMap<QString, qint64>& value)
{
    QJsonObject object;
    for (auto it = value.begin(); it != value.end(); ++it) {
        object.insert(it.key(), it.value());
    }
    write(SettingsKey::usageTypedChars, object);
}
