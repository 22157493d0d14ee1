#pragma once
// The application's preferences over the user defaults (DefaultsStore::standard()). Every
// key reads the store on each access, so a value written anywhere is seen by the next read
// everywhere, and a hand edit of the file too. Reading never fails and never writes: an
// absent, wrongly typed or undecodable value reads as the key's default.
//
//     if (Settings::polishEnabled.get()) ...
//     Settings::maxToggleSeconds.set(30);
//     DefaultsStore::standard().remove(QLatin1String(Settings::revertShortcut.name));
//
// Stored forms, by type: a Boolean or a number is a JSON boolean or number; an enumeration
// is its raw text; a map is a JSON object; a record or a list of records is its compact JSON
// text inside a string ("null" for none); byte data is kept as byte data; an optional text
// or byte value of none removes the key.
#include "core/modes/ModeRules.h"
#include "core/protocol/Protocol.h"
#include "core/protocol/SessionTypes.h"
#include "core/shortcuts/Shortcut.h"
#include "core/shortcuts/ShortcutBinding.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>
#include <type_traits>

namespace Settings {

// What a key reads as when the store holds nothing it can use: a function makes a default
// afresh on each read (new ids, the system's languages); without one it is the type's empty
// value (an empty list or map).
template <typename T> class Fallback
{
public:
    constexpr Fallback() = default;
    constexpr Fallback(T (*make)())
        : m_make(make)
    {}
    T operator()() const { return m_make ? m_make() : T(); }

private:
    T (*m_make)() = nullptr;
};

// A Boolean, a number or an enumeration: a constant, or a function.
template <typename T>
requires std::is_scalar_v<T>
class Fallback<T>
{
public:
    constexpr Fallback(T value)
        : m_value(value)
    {}
    constexpr Fallback(T (*make)())
        : m_make(make)
    {}
    constexpr T operator()() const { return m_make ? m_make() : m_value; }

private:
    T m_value{};
    T (*m_make)() = nullptr;
};

// An optional value: none, or a value a function makes.
template <typename T> class Fallback<std::optional<T>>
{
public:
    constexpr Fallback(std::nullopt_t) {}
    constexpr Fallback(T (*make)())
        : m_make(make)
    {}
    std::optional<T> operator()() const
    {
        return m_make ? std::optional<T>(m_make()) : std::nullopt;
    }

private:
    T (*m_make)() = nullptr;
};

// A text: a Latin-1 constant.
template <> class Fallback<QString>
{
public:
    constexpr Fallback(const char* latin1)
        : m_text(latin1)
    {}
    QString operator()() const { return QString::fromLatin1(m_text); }

private:
    const char* m_text;
};

// The reading rules. Each reads its key from the store and answers the stored value by its
// rule, or the fallback; a key without a rule of its own is a Boolean and reads by `flag`.
namespace Read {
// A JSON boolean, or a number (non-zero is true).
bool flag(const char* name, const Fallback<bool>& fallback);
// A string that parses as a URL (strictly) and is not empty.
QUrl serverURL(const char* name, const Fallback<QUrl>& fallback);
// The JSON text of a list of bindings; a stored "[]" is an empty list, and one element that
// does not decode spoils the whole list.
QList<ShortcutBinding> shortcutBindings(const char* name,
                                        const Fallback<QList<ShortcutBinding>>& fallback);
// The JSON text of one binding; a stored "null" is none.
std::optional<ShortcutBinding>
commandShortcut(const char* name, const Fallback<std::optional<ShortcutBinding>>& fallback);
// The raw text of a mode, exactly ("daily", "dev").
DictationMode manualMode(const char* name, const Fallback<DictationMode>& fallback);
// An object of strings: values that are no mode are dropped; one value that is no string
// makes the whole map read as the fallback.
QMap<QString, DictationMode>
appModeOverrides(const char* name, const Fallback<QMap<QString, DictationMode>>& fallback);
// The raw text of a language, exactly ("ko", "ja").
DictationLanguage dictationLanguage(const char* name, const Fallback<DictationLanguage>& fallback);
// Any string, untouched.
std::optional<QString> text(const char* name, const Fallback<std::optional<QString>>& fallback);
// A number of 0 or more; anything else (a string, a negative number) reads as the fallback
// rather than as 0, which would mute the output.
double duckRatio(const char* name, const Fallback<double>& fallback);
// A number above 0.
double maxToggleSeconds(const char* name, const Fallback<double>& fallback);
// The JSON text of one shortcut; a stored "null" is none.
std::optional<Shortcut> revertShortcut(const char* name,
                                       const Fallback<std::optional<Shortcut>>& fallback);
// The JSON text of a list of entries; one element that does not decode spoils the list.
QList<UserVocabEntry> userVocab(const char* name, const Fallback<QList<UserVocabEntry>>& fallback);
// A string trimmed of blanks (tabs and Unicode space separators, not line breaks); a blank
// one reads as the fallback.
QString handoffModel(const char* name, const Fallback<QString>& fallback);
// Byte data; anything else reads as the fallback.
std::optional<QByteArray> byteData(const char* name,
                                   const Fallback<std::optional<QByteArray>>& fallback);
// An object of integers (3 and 3.0, not 3.5); one value that is none makes the whole map
// read as the fallback.
QMap<QString, qint64> integerMap(const char* name, const Fallback<QMap<QString, qint64>>& fallback);
} // namespace Read

// The stored form of each type a key has.
namespace Write {
void value(const char* name, bool value);
void value(const char* name, double value);
void value(const char* name, DictationMode value);
void value(const char* name, DictationLanguage value);
void value(const char* name, const std::optional<QString>& value);
void value(const char* name, const QList<ShortcutBinding>& value);
void value(const char* name, const std::optional<ShortcutBinding>& value);
void value(const char* name, const QMap<QString, DictationMode>& value);
void value(const char* name, const std::optional<Shortcut>& value);
void value(const char* name, const QList<UserVocabEntry>& value);
void value(const char* name, const std::optional<QByteArray>& value);
void value(const char* name, const QMap<QString, qint64>& value);
} // namespace Write

// One key of defaults.json: its name, its type, its default and its reading rule.
template <typename T, bool settable = true> struct Key
{
    using Value = T;
    using Reader = T (*)(const char* name, const Fallback<T>& fallback);

    const char* name;
    Fallback<T> fallback;
    Reader read = Read::flag;

    T get() const { return read(name, fallback); }
    void set(const T& value) const requires settable { Write::value(name, value); }
};
// A key set from outside only (by a hand edit of the file, by a test): the application never
// writes it, so it has no setter.
template <typename T> using ReadOnlyKey = Key<T, false>;

QUrl defaultServerURL();
// The default for the system's preferred languages.
DictationLanguage systemDictationLanguage();
Shortcut defaultRevertShortcut(); // Ctrl+Alt+Super+Z

// Every key, with its default and, where it has one, its reading rule.
// clang-format off
//               type                                  key                         name in the file                default                          reading rule
inline constexpr ReadOnlyKey<QUrl>                     serverURL                  {"serverURL",                    defaultServerURL,                Read::serverURL};
inline constexpr Key<bool>                             onboardingDone             {"onboardingDone",               false};
inline constexpr Key<bool>                             polishEnabled              {"polishEnabled",                true};
inline constexpr Key<QList<ShortcutBinding>>           shortcutBindings           {"shortcutBindings",             ShortcutBinding::defaults,       Read::shortcutBindings};
inline constexpr Key<std::optional<ShortcutBinding>>   commandShortcut            {"commandShortcut",              ShortcutBinding::defaultCommand, Read::commandShortcut};
inline constexpr Key<bool>                             autoModeEnabled            {"autoModeEnabled",              true};
inline constexpr Key<DictationMode>                    manualMode                 {"manualMode",                   DictationMode::dev,              Read::manualMode};
inline constexpr Key<QMap<QString, DictationMode>>     appModeOverrides           {"appModeOverrides",             {},                              Read::appModeOverrides};
inline constexpr Key<bool>                             showOverlay                {"showOverlay",                  true};
inline constexpr Key<bool>                             duckMedia                  {"duckMedia",                    true};
inline constexpr Key<DictationLanguage>                dictationLanguage          {"dictationLanguage",            systemDictationLanguage,         Read::dictationLanguage};
inline constexpr Key<std::optional<QString>>           inputDeviceUID             {"inputDeviceUID",               std::nullopt,                    Read::text};
inline constexpr Key<double>                           duckRatio                  {"duckRatio",                    0.2,                             Read::duckRatio};
inline constexpr Key<bool>                             diagnosticRecording        {"diagnosticRecording",          false};
inline constexpr Key<double>                           maxToggleSeconds           {"maxToggleSeconds",             120.0,                           Read::maxToggleSeconds};
inline constexpr Key<bool>                             keepHistory                {"keepHistory",                  true};
inline constexpr Key<std::optional<Shortcut>>          revertShortcut             {"revertShortcut",               defaultRevertShortcut,           Read::revertShortcut};
inline constexpr Key<bool>                             enterCommandEnabled        {"enterCommandEnabled",          false};
inline constexpr Key<QList<UserVocabEntry>>            userVocab                  {"userVocab",                    {},                              Read::userVocab};
// project vocabulary and suggestions
inline constexpr Key<bool>                             projectVocabAuto           {"projectVocabAuto",             true};
inline constexpr Key<bool>                             projectVocabAgent          {"projectVocabAgent",            false};
inline constexpr Key<bool>                             projectVocabAgentConsented {"projectVocabAgentConsented",   false};
inline constexpr Key<bool>                             vocabSuggestEnabled        {"vocabSuggestEnabled",          true};
// agent hand-off
inline constexpr Key<bool>                             handoffEnabled             {"handoffEnabled",               false};
inline constexpr Key<bool>                             handoffBypass              {"handoffBypass",                false};
inline constexpr ReadOnlyKey<QString>                  handoffModel               {"handoffModel",                 "opus",                          Read::handoffModel};
inline constexpr ReadOnlyKey<std::optional<QString>>   handoffAllowedTools        {"handoffAllowedTools",          std::nullopt,                    Read::text};
// written by their own subsystems: the volume to put back after a crash while ducked (compact
// JSON), and the inserted characters per day ("%04d-%02d-%02d")
inline constexpr Key<std::optional<QByteArray>>        duckPendingRestore         {"duckPendingRestore",           std::nullopt,                    Read::byteData};
inline constexpr Key<QMap<QString, qint64>>            usageTypedChars            {"usage.typedChars",             {},                              Read::integerMap};
// The grant of the desktop's remote keyboard, kept so a later run is not asked again (a
// Wayland desktop's remote-desktop portal, from its second version). Not a secret: it only
// names a grant the desktop keeps and checks itself, for this application alone.
inline constexpr Key<std::optional<QString>>           remoteDesktopRestoreToken  {"remoteDesktopRestoreToken",    std::nullopt,                    Read::text};
// clang-format on

// Values made of keys.
bool usesDefaultServer();
PolishMode polishMode(); // minimal while polish is on, else off
ModeSettings modeSettings();
void setModeSettings(const ModeSettings& value);

} // namespace Settings
