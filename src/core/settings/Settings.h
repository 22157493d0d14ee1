#pragma once
// The application's preferences over the user defaults (DefaultsStore::standard()). Every
// property reads the store on each access, so a value written anywhere is seen by the next
// read everywhere, and a hand edit of the file too. Reading never fails and never writes:
// an absent, wrongly typed or undecodable value reads as the property's default.
//
// Typed readings: a Boolean key takes a JSON boolean, or a number (non-zero is true); a
// number key takes a JSON number; a text key takes a JSON string. Anything else reads as the
// default. The JSON-text keys hold the compact JSON of their value inside a string.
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

// The keys, as stored in defaults.json.
namespace SettingsKey {
inline constexpr char serverURL[] = "serverURL";
inline constexpr char onboardingDone[] = "onboardingDone";
inline constexpr char polishEnabled[] = "polishEnabled";
inline constexpr char shortcutBindings[] = "shortcutBindings";
inline constexpr char commandShortcut[] = "commandShortcut";
inline constexpr char autoModeEnabled[] = "autoModeEnabled";
inline constexpr char manualMode[] = "manualMode";
inline constexpr char appModeOverrides[] = "appModeOverrides";
inline constexpr char showOverlay[] = "showOverlay";
inline constexpr char duckMedia[] = "duckMedia";
inline constexpr char dictationLanguage[] = "dictationLanguage";
inline constexpr char inputDeviceUID[] = "inputDeviceUID";
inline constexpr char duckRatio[] = "duckRatio";
inline constexpr char diagnosticRecording[] = "diagnosticRecording";
inline constexpr char maxToggleSeconds[] = "maxToggleSeconds";
inline constexpr char keepHistory[] = "keepHistory";
inline constexpr char revertShortcut[] = "revertShortcut";
inline constexpr char enterCommandEnabled[] = "enterCommandEnabled";
inline constexpr char userVocab[] = "userVocab";
// project vocabulary and suggestions
inline constexpr char projectVocabAuto[] = "projectVocabAuto";
inline constexpr char projectVocabAgent[] = "projectVocabAgent";
inline constexpr char projectVocabAgentConsented[] = "projectVocabAgentConsented";
inline constexpr char vocabSuggestEnabled[] = "vocabSuggestEnabled";
// agent hand-off
inline constexpr char handoffEnabled[] = "handoffEnabled";
inline constexpr char handoffBypass[] = "handoffBypass";
inline constexpr char handoffModel[] = "handoffModel";
inline constexpr char handoffAllowedTools[] = "handoffAllowedTools";
// written by their own subsystems
inline constexpr char duckPendingRestore[] = "duckPendingRestore";
inline constexpr char usageTypedChars[] = "usage.typedChars";
} // namespace SettingsKey

struct Settings
{
    // The comment beside a getter is its default. "serverURL" is set from outside only; a
    // string that parses as a URL, else defaultServerURL.
    static QUrl defaultServerURL();
    static QUrl serverURL();
    static bool usesDefaultServer();

    static bool onboardingDone(); // false
    static void setOnboardingDone(bool value);
    static bool polishEnabled(); // true
    static void setPolishEnabled(bool value);
    static PolishMode polishMode(); // minimal while polish is on, else off

    // JSON text of a list of bindings; a stored "[]" is an empty list.
    static QList<ShortcutBinding> shortcutBindings(); // ShortcutBinding::defaults()
    static void setShortcutBindings(const QList<ShortcutBinding>& value);
    // JSON text of one binding, or "null" for none.
    static std::optional<ShortcutBinding> commandShortcut(); // ShortcutBinding::defaultCommand()
    static void setCommandShortcut(const std::optional<ShortcutBinding>& value);

    static bool autoModeEnabled(); // true
    static void setAutoModeEnabled(bool value);
    static DictationMode manualMode(); // dev ("daily" exactly is daily)
    static void setManualMode(DictationMode value);
    // Empty unless every value is a string; values that are no mode are dropped.
    static QMap<QString, DictationMode> appModeOverrides();
    static void setAppModeOverrides(const QMap<QString, DictationMode>& value);
    static ModeSettings modeSettings();
    static void setModeSettings(const ModeSettings& value);

    static bool showOverlay(); // true
    static void setShowOverlay(bool value);
    static bool duckMedia(); // true
    static void setDuckMedia(bool value);
    // "ko" or "ja" exactly; else the default for the system's preferred languages.
    static DictationLanguage dictationLanguage();
    static void setDictationLanguage(DictationLanguage value);
    // None means the system's default input device; writing none removes the key.
    static std::optional<QString> inputDeviceUID();
    static void setInputDeviceUID(const std::optional<QString>& value);
    // Set from outside only. A number of 0 or more; anything else (a string, a negative
    // number) reads as the default rather than as 0, which would mute the output.
    static double duckRatio(); // 0.2
    static void setDuckRatio(double value);
    static bool diagnosticRecording(); // false
    static void setDiagnosticRecording(bool value);
    static constexpr double defaultMaxToggleSeconds = 120;
    static double maxToggleSeconds(); // the stored number when above 0, else 120
    static void setMaxToggleSeconds(double value);

    static bool keepHistory(); // true
    static void setKeepHistory(bool value);
    // JSON text of one shortcut, or "null" for none.
    static Shortcut defaultRevertShortcut(); // ⌃⌥⌘Z
    static std::optional<Shortcut> revertShortcut();
    static void setRevertShortcut(const std::optional<Shortcut>& value);
    static bool enterCommandEnabled(); // false
    static void setEnterCommandEnabled(bool value);
    // JSON text of a list of entries; empty when absent or undecodable.
    static QList<UserVocabEntry> userVocab();
    static void setUserVocab(const QList<UserVocabEntry>& value);

    static bool projectVocabAuto(); // true
    static void setProjectVocabAuto(bool value);
    static bool projectVocabAgent(); // false
    static void setProjectVocabAgent(bool value);
    static bool projectVocabAgentConsented(); // false
    static void setProjectVocabAgentConsented(bool value);
    static bool vocabSuggestEnabled(); // true
    static void setVocabSuggestEnabled(bool value);

    static bool handoffEnabled(); // false
    static void setHandoffEnabled(bool value);
    static bool handoffBypass(); // false
    static void setHandoffBypass(bool value);
    // Set from outside only: trimmed of blanks (not line breaks); "opus" when absent or blank.
    static QString handoffModel();
    // Set from outside only: the stored string untouched; none when absent.
    static std::optional<QString> handoffAllowedTools();

    // The volume to put back after a crash while ducked: data holding compact JSON; none
    // when absent or not data. Writing none removes the key.
    static std::optional<QByteArray> duckPendingRestore();
    static void setDuckPendingRestore(const std::optional<QByteArray>& value);
    // Inserted characters per day ("%04d-%02d-%02d"); empty unless every value is an integer.
    static QMap<QString, qint64> usageTypedChars();
    static void setUsageTypedChars(const QMap<QString, qint64>& value);
};
