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

// A record kept as JSON text, or "null" for none.
template <typename T>
std::optional<T> readRecordOrNull(const char* key,
                                  const Settings::Fallback<std::optional<T>>& fallback)
{
    if (storedNull(key)) {
        return std::nullopt;
    }
    if (auto record = decodeObject<T>(readJsonText(key))) {
        return record;
    }
    return fallback();
}

template <typename E> E readRaw(const char* key, const Settings::Fallback<E>& fallback)
{
    if (const auto text = readString(key)) {
        if (const auto value = fromRaw<E>(*text)) {
            return *value;
        }
    }
    return fallback();
}

// Blanks as trimmed from the hand-off model: tabs and the Unicode space separators.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

namespace Settings {

namespace Read {

bool flag(const char* name, const Fallback<bool>& fallback)
{
    const auto v = stored(name);
    if (v && v->isBool()) {
        return v->toBool();
    }
    if (v && v->isDouble()) {
        return v->toDouble() != 0;
    }
    return fallback();
}

QUrl serverURL(const char* name, const Fallback<QUrl>& fallback)
{
    if (const auto text = readString(name)) {
        const QUrl url(*text, QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty()) {
            return url;
        }
    }
    return fallback();
}

QList<ShortcutBinding> shortcutBindings(const char* name,
                                        const Fallback<QList<ShortcutBinding>>& fallback)
{
    if (auto list = decodeList<ShortcutBinding>(readJsonText(name))) {
        return *list;
    }
    return fallback();
}

std::optional<ShortcutBinding>
commandShortcut(const char* name, const Fallback<std::optional<ShortcutBinding>>& fallback)
{
    return readRecordOrNull<ShortcutBinding>(name, fallback);
}

DictationMode manualMode(const char* name, const Fallback<DictationMode>& fallback)
{
    return readRaw<DictationMode>(name, fallback);
}

QMap<QString, DictationMode>
appModeOverrides(const char* name, const Fallback<QMap<QString, DictationMode>>& fallback)
{
    const auto v = stored(name);
    if (!v || !v->isObject()) {
        return fallback();
    }
    QMap<QString, DictationMode> overrides;
    const QJsonObject object = v->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            return fallback(); // not a map of strings at all
        }
        if (const auto mode = fromRaw<DictationMode>(it.value().toString())) {
            overrides.insert(it.key(), *mode);
        }
    }
    return overrides;
}

DictationLanguage dictationLanguage(const char* name, const Fallback<DictationLanguage>& fallback)
{
    return readRaw<DictationLanguage>(name, fallback);
}

std::optional<QString> text(const char* name, const Fallback<std::optional<QString>>& fallback)
{
    if (auto value = readString(name)) {
        return value;
    }
    return fallback();
}

double duckRatio(const char* name, const Fallback<double>& fallback)
{
    const auto ratio = readNumber(name);
    return ratio && *ratio >= 0 ? *ratio : fallback();
}

double maxToggleSeconds(const char* name, const Fallback<double>& fallback)
{
    const auto seconds = readNumber(name);
    return seconds && *seconds > 0 ? *seconds : fallback();
}

std::optional<Shortcut> revertShortcut(const char* name,
                                       const Fallback<std::optional<Shortcut>>& fallback)
{
    return readRecordOrNull<Shortcut>(name, fallback);
}

QList<UserVocabEntry> userVocab(const char* name, const Fallback<QList<UserVocabEntry>>& fallback)
{
    if (auto list = decodeList<UserVocabEntry>(readJsonText(name))) {
        return *list;
    }
    return fallback();
}

QString handoffModel(const char* name, const Fallback<QString>& fallback)
{
    const QString text = readString(name).value_or(QString());
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return begin == end ? fallback() : text.mid(begin, end - begin);
}

std::optional<QByteArray> byteData(const char* name,
                                   const Fallback<std::optional<QByteArray>>& fallback)
{
    if (auto bytes = store().data(QLatin1String(name))) {
        return bytes;
    }
    return fallback();
}

QMap<QString, qint64> integerMap(const char* name, const Fallback<QMap<QString, qint64>>& fallback)
{
    const auto v = stored(name);
    if (!v || !v->isObject()) {
        return fallback();
    }
    QMap<QString, qint64> map;
    const QJsonObject object = v->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto count = jsonInteger(it.value());
        if (!count) {
            return fallback();
        }
        map.insert(it.key(), *count);
    }
    return map;
}

} // namespace Read

namespace Write {

void value(const char* name, bool value)
{
    write(name, value);
}

void value(const char* name, double value)
{
    write(name, value);
}

void value(const char* name, DictationMode value)
{
    write(name, toRaw(value));
}

void value(const char* name, DictationLanguage value)
{
    write(name, toRaw(value));
}

void value(const char* name, const std::optional<QString>& value)
{
    write(name, value ? QJsonValue(*value) : QJsonValue()); // none removes the key
}

void value(const char* name, const QList<ShortcutBinding>& value)
{
    writeJsonText(name, encodeList(value));
}

void value(const char* name, const std::optional<ShortcutBinding>& value)
{
    writeJsonText(name, value ? value->toJson() : QJsonValue());
}

void value(const char* name, const QMap<QString, DictationMode>& value)
{
    QJsonObject object;
    for (auto it = value.begin(); it != value.end(); ++it) {
        object.insert(it.key(), toRaw(it.value()));
    }
    write(name, object);
}

void value(const char* name, const std::optional<Shortcut>& value)
{
    writeJsonText(name, value ? value->toJson() : QJsonValue());
}

void value(const char* name, const QList<UserVocabEntry>& value)
{
    writeJsonText(name, encodeList(value));
}

void value(const char* name, const std::optional<QByteArray>& value)
{
    if (value) {
        store().setData(QLatin1String(name), *value);
    } else {
        store().remove(QLatin1String(name));
    }
}

void value(const char* name, const QMap<QString, qint64>& value)
{
    QJsonObject object;
    for (auto it = value.begin(); it != value.end(); ++it) {
        object.insert(it.key(), it.value());
    }
    write(name, object);
}

} // namespace Write

QUrl defaultServerURL()
{
    static const QUrl url(QStringLiteral("wss://dictate.ombrix.dev/v1/dictate"));
    return url;
}

DictationLanguage systemDictationLanguage()
{
    return defaultDictationLanguage(QLocale::system().uiLanguages());
}

Shortcut defaultRevertShortcut()
{
    return Shortcut(
        6, {ModifierKeys::leftControl, ModifierKeys::leftOption, ModifierKeys::leftCommand});
}

bool usesDefaultServer()
{
    return serverURL.get() == defaultServerURL();
}

PolishMode polishMode()
{
    return polishEnabled.get() ? PolishMode::minimal : PolishMode::off;
}

ModeSettings modeSettings()
{
    return ModeSettings{autoModeEnabled.get(), manualMode.get(), appModeOverrides.get()};
}

void setModeSettings(const ModeSettings& value)
{
    autoModeEnabled.set(value.autoModeEnabled);
    manualMode.set(value.manualMode);
    appModeOverrides.set(value.appModeOverrides);
}

} // namespace Settings
