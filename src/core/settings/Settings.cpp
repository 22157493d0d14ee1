/*
 * Converts between typed values and the JSON held in the shared DefaultsStore, one key per call. A
 * read takes the stored value, checks its form and, for some keys, its range, and otherwise asks
 * the caller's fallback. A write encodes the value and hands it to the store, which saves the file
 * before returning. Lists and shortcut records travel as JSON text inside a string; flags,
 * numbers, modes and maps are plain JSON, and byte data uses the store's wrapped form. The
 * functions at the end supply defaults or combine several settings.
 */
#include "core/settings/Settings.h"

#include "core/common/JsonFields.h"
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

// Nothing is cached here: each call goes through the store's lock and file check, so two reads of
// one key can differ when another process writes in between.
std::optional<QJsonValue> storedValue(const char* key)
{
    return store().value(QLatin1String(key));
}

// The stored value of a key, when it has T's form.
template <typename T> std::optional<T> stored(const char* key)
{
    const auto value = storedValue(key);
    return value ? Json::read<T>(*value) : std::nullopt;
}

// A null value removes the key, because the store treats null as removal. Callers are not told of
// a failed save, and later reads then still give the old value.
void write(const char* key, const QJsonValue& value)
{
    store().setValue(QLatin1String(key), value); // a failure is logged by the store
}

// JSON-text keys: the value's compact JSON kept as a string.
template <typename T> std::optional<T> storedJsonText(const char* key)
{
    const auto text = stored<QString>(key);
    if (!text) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    if (document.isArray()) {
        return Json::read<T>(document.array());
    }
    if (document.isObject()) {
        return Json::read<T>(document.object());
    }
    return std::nullopt;
}

void writeJsonText(const char* key, const QJsonValue& value)
{
    QByteArray text;
    if (value.isArray()) {
        text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else if (value.isObject()) {
        text = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else {
        // QJsonDocument holds only an array or an object, so none is spelled out by hand. This is
        // a string and not a JSON null, so the key stays in the store instead of being removed.
        text = "null";
    }
    write(key, QString::fromUtf8(text));
}

// An empty list still gives an array, written as the text "[]", so a list the user emptied stays
// distinct from a key that was never set.
template <typename T> QJsonArray encodeList(const QList<T>& list)
{
    QJsonArray array;
    for (const T& element : list) {
        array.append(element.toJson());
    }
    return array;
}

template <typename T> T readJsonText(const char* key, const Settings::Fallback<T>& fallback)
{
    if (auto value = storedJsonText<T>(key)) {
        return *value;
    }
    return fallback();
}

// A record kept as JSON text, or "null" for none.
template <typename T>
std::optional<T> readRecordOrNull(const char* key,
                                  const Settings::Fallback<std::optional<T>>& fallback)
{
    // Tested before parsing, since the bare text "null" yields no record below and would end in
    // the fallback. A stored none is a choice and must win: a cleared shortcut stays cleared,
    // while an absent key or a malformed text gets the fallback.
    if (stored<QString>(key) == QStringLiteral("null")) {
        return std::nullopt;
    }
    if (auto record = storedJsonText<T>(key)) {
        return record;
    }
    return fallback();
}

template <typename T> T readStored(const char* key, const Settings::Fallback<T>& fallback)
{
    if (auto value = stored<T>(key)) {
        return *value;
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
    if (const auto value = storedValue(name)) {
        if (const auto on = Json::read<bool>(*value)) {
            return *on;
        }
        // A number also serves as a flag: 0 is off and anything else, such as 1 or -1, is on. A
        // string such as "true" is neither form and leads to the fallback.
        if (const auto number = Json::read<double>(*value)) {
            return *number != 0;
        }
    }
    return fallback();
}

QUrl serverURL(const char* name, const Fallback<QUrl>& fallback)
{
    if (const auto text = stored<QString>(name)) {
        // Strict mode refuses malformed text instead of repairing it, so a mistyped address leads
        // to the fallback and not to a guessed server.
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
    return readJsonText(name, fallback);
}

std::optional<ShortcutBinding>
commandShortcut(const char* name, const Fallback<std::optional<ShortcutBinding>>& fallback)
{
    return readRecordOrNull<ShortcutBinding>(name, fallback);
}

DictationMode manualMode(const char* name, const Fallback<DictationMode>& fallback)
{
    return readStored(name, fallback);
}

QMap<QString, DictationMode>
appModeOverrides(const char* name, const Fallback<QMap<QString, DictationMode>>& fallback)
{
    const auto texts = stored<QMap<QString, QString>>(name);
    if (!texts) {
        return fallback(); // not a map of strings at all
    }
    QMap<QString, DictationMode> overrides;
    for (auto it = texts->begin(); it != texts->end(); ++it) {
        // An unknown mode name drops only its own entry. The fallback is not used from here on, so
        // a map whose entries are all unknown reads as empty.
        if (const auto mode = fromRaw<DictationMode>(it.value())) {
            overrides.insert(it.key(), *mode);
        }
    }
    return overrides;
}

DictationLanguage dictationLanguage(const char* name, const Fallback<DictationLanguage>& fallback)
{
    return readStored(name, fallback);
}

std::optional<QString> text(const char* name, const Fallback<std::optional<QString>>& fallback)
{
    if (auto value = stored<QString>(name)) {
        return value;
    }
    return fallback();
}

double duckRatio(const char* name, const Fallback<double>& fallback)
{
    const auto ratio = stored<double>(name);
    // Zero is a valid ratio and is kept; only a negative or missing one falls back. There is no
    // upper limit, so 1.5 is returned as it is.
    return ratio && *ratio >= 0 ? *ratio : fallback();
}

double maxToggleSeconds(const char* name, const Fallback<double>& fallback)
{
    const auto seconds = stored<double>(name);
    // Unlike the ratio above, zero is refused here as well, so callers get a positive limit
    // whenever the fallback gives one.
    return seconds && *seconds > 0 ? *seconds : fallback();
}

std::optional<Shortcut> revertShortcut(const char* name,
                                       const Fallback<std::optional<Shortcut>>& fallback)
{
    return readRecordOrNull<Shortcut>(name, fallback);
}

QList<UserVocabEntry> userVocab(const char* name, const Fallback<QList<UserVocabEntry>>& fallback)
{
    return readJsonText(name, fallback);
}

QString handoffModel(const char* name, const Fallback<QString>& fallback)
{
    // A missing key becomes an empty text, so absent, empty and all-blank values meet in the same
    // begin == end test below. Only the ends are trimmed: for " a b " begin stops at 1 and end at
    // 4, giving "a b". Line breaks are not blanks and stay.
    const QString text = stored<QString>(name).value_or(QString());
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
    return readStored(name, fallback);
}

} // namespace Read

namespace Write {

// Text must be passed as a QString: a string literal would convert to bool and choose this
// overload.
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

// None is stored as the text "null" and keeps the key, unlike the optional string above, whose
// none removes it and brings the fallback back on the next read.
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
    // The system's languages are asked for on each call, in the user's order of preference, so the
    // answer is not fixed at startup.
    return defaultDictationLanguage(QLocale::system().uiLanguages());
}

Shortcut defaultRevertShortcut()
{
    return Shortcut(
        6, {ModifierKeys::leftControl, ModifierKeys::leftOption, ModifierKeys::leftCommand});
}

bool usesDefaultServer()
{
    // Compares the addresses and not whether a key is present, so a stored copy of the default
    // address counts as the default too.
    return serverURL.get() == defaultServerURL();
}

PolishMode polishMode()
{
    return polishEnabled.get() ? PolishMode::minimal : PolishMode::off;
}

ModeSettings modeSettings()
{
    // Three separate reads, not one snapshot: a change made between them can show in the later
    // fields only.
    return ModeSettings{autoModeEnabled.get(), manualMode.get(), appModeOverrides.get()};
}

void setModeSettings(const ModeSettings& value)
{
    autoModeEnabled.set(value.autoModeEnabled);
    manualMode.set(value.manualMode);
    appModeOverrides.set(value.appModeOverrides);
}

} // namespace Settings
