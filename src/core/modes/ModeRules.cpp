#include "core/modes/ModeRules.h"

namespace ModeRules {
namespace {

// In the order of the built-in list; rows 3, 5 and 7 are the identifiers that Ghostty, kitty
// and WezTerm publish.
const char* const macIDs[] = {
    "com.apple.Terminal",
    "com.googlecode.iterm2",
    "com.mitchellh.ghostty",
    "dev.warp.Warp-Stable",
    "net.kovidgoyal.kitty",
    "org.alacritty",
    "com.github.wez.wezterm",
    "dev.plexo.app",
    "com.microsoft.VSCode",
    "com.microsoft.VSCodeInsiders",
    "com.todesktop.230313mzl4w4u92",
    "com.exafunction.windsurf",
    "dev.zed.Zed",
    "com.apple.dt.Xcode",
    "com.google.android.studio",
    "com.sublimetext.4",
    "com.panic.Nova",
    "com.anthropic.claudefordesktop",
    "com.openai.codex",
    "com.google.antigravity",
    "ai.opencode.desktop",
    "com.stablyai.orca",
};
static_assert(std::size(macIDs) == 22);

// Linux application ids (desktop-entry ids, or the WM_CLASS class where a program ships no
// entry that names it). Ghostty and Zed use the same id on Linux as above.
const char* const linuxIDs[] = {
    // terminals
    "org.gnome.Terminal",
    "org.gnome.Console",
    "org.gnome.Ptyxis",
    "org.kde.konsole",
    "org.kde.yakuake",
    "xterm",
    "debian-xterm",
    "debian-uxterm",
    "XTerm",
    "UXTerm",
    "foot",
    "footclient",
    "com.gexperts.Tilix",
    "xfce4-terminal",
    "org.xfce.terminal",
    "mate-terminal",
    "lxterminal",
    "terminator",
    "guake",
    "kitty",
    "Alacritty",
    "org.wezfurlong.wezterm",
    "dev.warp.Warp",
    // editors and coding tools
    "code",
    "code-insiders",
    "code-oss",
    "com.visualstudio.code",
    "codium",
    "com.vscodium.codium",
    "cursor",
    "windsurf",
    "android-studio",
    "sublime_text",
    "antigravity",
    "org.gnome.Builder",
    "org.kde.kate",
    "org.kde.kdevelop",
    "emacs",
    "gvim",
    "geany",
    "neovide",
};

} // namespace

const QSet<QString>& devBundleIDs()
{
    static const QSet<QString> ids = [] {
        QSet<QString> set;
        for (const char* id : macIDs) {
            set.insert(QString::fromLatin1(id));
        }
        for (const char* id : linuxIDs) {
            set.insert(QString::fromLatin1(id));
        }
        return set;
    }();
    return ids;
}

const QStringList& devBundlePrefixes()
{
    // "jetbrains-" is how JetBrains IDEs name their desktop entries on Linux.
    static const QStringList prefixes{QStringLiteral("com.jetbrains."),
                                      QStringLiteral("jetbrains-")};
    return prefixes;
}

bool isDefaultDevApp(const QString& bundleID)
{
    if (devBundleIDs().contains(bundleID)) {
        return true;
    }
    for (const QString& prefix : devBundlePrefixes()) {
        if (bundleID.startsWith(prefix, Qt::CaseSensitive)) {
            return true;
        }
    }
    return false;
}

namespace {

// What auto mode gives an identified application.
DictationMode automatic(const QString& bundleID, const ModeSettings& settings)
{
    const auto found = settings.appModeOverrides.constFind(bundleID);
    if (found != settings.appModeOverrides.constEnd()) {
        return *found;
    }
    return isDefaultDevApp(bundleID) ? DictationMode::dev : DictationMode::daily;
}

} // namespace

DictationMode resolve(const std::optional<QString>& bundleID, const ModeSettings& settings)
{
    if (!settings.autoModeEnabled) {
        return settings.manualMode;
    }
    if (!bundleID) {
        return DictationMode::daily;
    }
    return automatic(*bundleID, settings);
}

void apply(const CommandAction& action, const std::optional<QString>& frontBundleID,
           ModeSettings& settings)
{
    if (const auto* setMode = action.get<CommandAction::SetMode>()) {
        if (settings.autoModeEnabled && frontBundleID) {
            settings.appModeOverrides.insert(*frontBundleID, setMode->mode);
        } else {
            settings.manualMode = setMode->mode;
        }
    } else if (const auto* setAuto = action.get<CommandAction::SetAutoMode>()) {
        if (!setAuto->on && settings.autoModeEnabled && frontBundleID) {
            // The application in front keeps the mode it had.
            settings.manualMode = automatic(*frontBundleID, settings);
        }
        settings.autoModeEnabled = setAuto->on;
    }
}

} // namespace ModeRules
