#pragma once
// The writing mode of a recording, chosen from the application in front: developer tools get
// the developer mode, everything else the everyday mode, unless the user chose otherwise.
#include "core/protocol/Protocol.h"
#include "core/protocol/SessionTypes.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

struct ModeSettings
{
    bool autoModeEnabled = true;                   // the mode follows the front application
    DictationMode manualMode = DictationMode::dev; // used everywhere while auto mode is off
    QMap<QString, DictationMode> appModeOverrides; // by bundle identifier; win while auto is on

    bool operator==(const ModeSettings&) const = default;
};

namespace ModeRules {

// Applications that default to the developer mode, by bundle identifier: the macOS ones and
// the Linux desktop-entry ids of the same applications and of common terminals and editors.
const QSet<QString>& devBundleIDs();
// Every identifier that begins with one of these is a developer application too.
const QStringList& devBundlePrefixes();

// Exact, case-sensitive comparisons.
bool isDefaultDevApp(const QString& bundleID);

// `bundleID` is none when no application, or one without an identifier, was in front.
DictationMode resolve(const std::optional<QString>& bundleID, const ModeSettings& settings);

// Carries out a spoken or menu mode command; every other action leaves the settings alone.
void apply(const CommandAction& action, const std::optional<QString>& frontBundleID,
           ModeSettings& settings);

} // namespace ModeRules
