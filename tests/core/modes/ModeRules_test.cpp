// Mode resolution from the front application, and the spoken mode commands.
#include "core/modes/ModeRules.h"

#include <gtest/gtest.h>

namespace {

using D = DictationMode;
const QString terminal = QStringLiteral("com.apple.Terminal");

// Matching is exact and case-sensitive for whole identifiers. Prefix entries count only with their
// separator: "com.jetbrains." and "jetbrains-pycharm" match, while "com.jetbrains" and "jetbrains"
// in the second list do not.
TEST(ModeRules, BuiltInListKeepsTheMacIdentifiersAndAddsLinuxOnes)
{
    const char* const dev[] = {
        // the 22 identifiers
        "com.apple.Terminal", "com.googlecode.iterm2", "com.mitchellh.ghostty",
        "dev.warp.Warp-Stable", "net.kovidgoyal.kitty", "org.alacritty", "com.github.wez.wezterm",
        "dev.plexo.app", "com.microsoft.VSCode", "com.microsoft.VSCodeInsiders",
        "com.todesktop.230313mzl4w4u92", "com.exafunction.windsurf", "dev.zed.Zed",
        "com.apple.dt.Xcode", "com.google.android.studio", "com.sublimetext.4", "com.panic.Nova",
        "com.anthropic.claudefordesktop", "com.openai.codex", "com.google.antigravity",
        "ai.opencode.desktop", "com.stablyai.orca",
        // prefixes
        "com.jetbrains.intellij", "com.jetbrains.", "jetbrains-pycharm",
        // Linux terminals and editors
        "org.gnome.Terminal", "org.kde.konsole", "XTerm", "debian-xterm", "foot",
        "com.gexperts.Tilix", "xfce4-terminal", "kitty", "Alacritty", "org.wezfurlong.wezterm",
        "code", "sublime_text"};
    for (const char* id : dev) {
        EXPECT_TRUE(ModeRules::isDefaultDevApp(QString::fromLatin1(id))) << id;
    }
    // Nearly all of these are near misses: changed letter case, a prefix cut before its separator,
    // a trailing space. They would pass if the lookup folded case, trimmed its input or matched
    // loosely. The empty identifier must also come out as not a dev app.
    const char* const daily[] = {
        "com.apple.terminal",  "COM.JETBRAINS.intellij", "com.jetbrains", "org.mozilla.firefox", "",
        "com.apple.Terminal ", "org.gnome.terminal",     "jetbrains"};
    for (const char* id : daily) {
        EXPECT_FALSE(ModeRules::isDefaultDevApp(QString::fromLatin1(id))) << id;
    }
}

TEST(ModeRules, Resolve)
{
    // The fields of ModeSettings, in the order used below, are the automatic flag, the manual mode
    // and the overrides by application. A default object has the automatic flag on, so its cases
    // go through the built-in list.
    const ModeSettings defaults;
    ModeSettings overridden;
    overridden.appModeOverrides = {{terminal, D::daily}, {"org.mozilla.firefox", D::dev}};
    // Both manual settings carry overrides that contradict their manual mode. With the automatic
    // flag off, the override for Firefox must lose: manualDev answers dev although its override
    // says daily.
    ModeSettings manualDaily{false, D::daily, overridden.appModeOverrides};
    ModeSettings manualDev{false, D::dev, {{"org.mozilla.firefox", D::daily}}};

    struct Case
    {
        const ModeSettings* settings;
        std::optional<QString> app;
        D expected;
    } cases[] = {
        {&defaults, terminal, D::dev},
        {&defaults, QStringLiteral("com.jetbrains.pycharm"), D::dev},
        {&defaults, QStringLiteral("org.mozilla.firefox"), D::daily},
        {&defaults, std::nullopt, D::daily},
        {&overridden, terminal, D::daily},
        {&overridden, QStringLiteral("org.mozilla.firefox"), D::dev},
        {&overridden, QStringLiteral("com.jetbrains.pycharm"), D::dev},
        {&overridden, std::nullopt, D::daily},
        {&manualDaily, terminal, D::daily},
        {&manualDaily, QStringLiteral("org.mozilla.firefox"), D::daily},
        {&manualDev, QStringLiteral("org.mozilla.firefox"), D::dev},
        {&manualDev, std::nullopt, D::dev},
    };
    // The order of precedence the table pins down: manual mode if automatic is off, then the
    // override, then the built-in list, then daily. For example, overridden turns the terminal to
    // daily, but the JetBrains app has no override there and still gets dev from the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app.value_or("<none>").toStdString());
        EXPECT_EQ(ModeRules::resolve(c.app, *c.settings), c.expected);
    }
}

// A mode command has two possible targets. With automatic on and a known front application it
// writes an override for that application and leaves the manual mode alone; otherwise it writes
// the manual mode and adds no override.
TEST(ModeRules, Apply)
{
    const CommandAction toDaily{CommandAction::SetMode{D::daily}};
    const CommandAction toDev{CommandAction::SetMode{D::dev}};
    const CommandAction autoOff{CommandAction::SetAutoMode{false}};
    const CommandAction autoOn{CommandAction::SetAutoMode{true}};
    const QString firefox = QStringLiteral("org.mozilla.firefox");

    // Turning automatic off first resolves the mode in force and stores it as the manual mode, so
    // the user sees no jump: the terminal with {true, daily, {}} resolves to dev and becomes
    // {false, dev, {}}. If automatic is already off, the manual mode must stay, or the terminal
    // case would flip from daily to dev.
    struct Case
    {
        const char* what;
        CommandAction action;
        std::optional<QString> front;
        ModeSettings before;
        ModeSettings after;
    } cases[] = {
        {"set mode with auto on adds an override",
         toDaily,
         terminal,
         {},
         {true, D::dev, {{terminal, D::daily}}}},
        {"set mode without a front app sets the manual mode",
         toDaily,
         std::nullopt,
         {},
         {true, D::daily, {}}},
        {"set mode with auto off sets the manual mode",
         toDaily,
         terminal,
         {false, D::dev, {}},
         {false, D::daily, {}}},
        {"set mode replaces an override",
         toDev,
         terminal,
         {true, D::daily, {{terminal, D::daily}}},
         {true, D::daily, {{terminal, D::dev}}}},
        {"auto off keeps the built-in mode of a dev app",
         autoOff,
         terminal,
         {true, D::daily, {}},
         {false, D::dev, {}}},
        {"auto off keeps daily for another app", autoOff, firefox, {}, {false, D::daily, {}}},
        {"auto off keeps the override's mode",
         autoOff,
         firefox,
         {true, D::daily, {{firefox, D::dev}}},
         {false, D::dev, {{firefox, D::dev}}}},
        {"auto off without a front app",
         autoOff,
         std::nullopt,
         {true, D::daily, {}},
         {false, D::daily, {}}},
        {"auto off when already off",
         autoOff,
         terminal,
         {false, D::daily, {}},
         {false, D::daily, {}}},
        {"auto on touches nothing else",
         autoOn,
         terminal,
         {false, D::daily, {{firefox, D::dev}}},
         {true, D::daily, {{firefox, D::dev}}}},
        {"press Enter changes nothing",
         CommandAction{CommandAction::PressEnter{}},
         terminal,
         {true, D::daily, {{firefox, D::dev}}},
         {true, D::daily, {{firefox, D::dev}}}},
        {"set polish changes nothing",
         CommandAction{CommandAction::SetPolish{false}},
         std::nullopt,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // apply changes its argument in place, so it works on a copy. Comparing the whole object
        // afterwards also catches a field that should have stayed untouched.
        ModeSettings settings = c.before;
        ModeRules::apply(c.action, c.front, settings);
        EXPECT_EQ(settings, c.after);
    }
}

} // namespace
