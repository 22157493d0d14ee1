// A shortcut written as global-shortcut trigger texts: the modifier words, the keysym names,
// a modifier-only chord once per member, and what cannot be written at all.
#include "core/shortcuts/PortalTriggers.h"

#include <gtest/gtest.h>

namespace {

using M = ModifierKeys;

TEST(PortalTriggers, WritesEachShortcut)
{
    struct Case
    {
        Shortcut shortcut;
        QStringList triggers;
    } cases[] = {
        // The default revert shortcut; a right-side modifier of a key shortcut is side-less.
        {Shortcut(6, {M::leftControl, M::leftOption, M::leftCommand}), {"CTRL+ALT+LOGO+Z"}},
        {Shortcut(6, {M::rightControl, M::rightOption, M::rightShift, M::rightCommand}),
         {"CTRL+ALT+SHIFT+LOGO+Z"}},
        {Shortcut(49, {M::leftOption}), {"ALT+space"}},
        {Shortcut(105, {}), {"F13"}},
        {Shortcut(122, {M::leftShift}), {"SHIFT+F1"}},
        {Shortcut(29, {M::leftControl}), {"CTRL+0"}},
        {Shortcut(41, {M::leftControl}), {"CTRL+semicolon"}},
        {Shortcut(116, {M::leftCommand}), {"LOGO+Prior"}},
        {Shortcut(82, {M::leftCommand}), {"LOGO+KP_0"}},
        // Modifier-only chords: one trigger per member, the member's own keysym last.
        {Shortcut(M{M::leftControl, M::leftCommand}), {"CTRL+LOGO+Control_L", "CTRL+LOGO+Super_L"}},
        {Shortcut(M{M::leftControl, M::leftShift, M::leftCommand}),
         {"CTRL+SHIFT+LOGO+Control_L", "CTRL+SHIFT+LOGO+Shift_L", "CTRL+SHIFT+LOGO+Super_L"}},
        {Shortcut(M{M::rightOption, M::rightCommand}), {"ALT+LOGO+Alt_R", "ALT+LOGO+Super_R"}},
        {Shortcut(M{M::rightCommand}), {"LOGO+Super_R"}},
        // Nothing the service can be given.
        {Shortcut(M{M::fn}), {}},
        {Shortcut(M{M::fn, M::leftCommand}), {}},
        {Shortcut(122, {M::fn, M::leftCommand}), {}},
        {Shortcut(M{}), {}},
        {Shortcut(102, {M::leftControl}), {}}, // the Japanese Eisu key
        {Shortcut(57, {M::leftControl}), {}},  // Caps Lock
        {Shortcut(4000, {M::leftControl}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortcut.label(true).toStdString());
        EXPECT_EQ(PortalTriggers::triggers(c.shortcut), c.triggers);
    }
}

TEST(PortalTriggers, NamesEveryKeyOfTheMainBlockAndNoKeyTwice)
{
    // Each letter, digit and sign of the main block has a name, and no two codes share one, so
    // a trigger that fires always says which key it was.
    QStringList seen;
    for (quint16 code = 0; code < 128; ++code) {
        const std::optional<QString> name = PortalTriggers::keysymName(code);
        if (!name)
            continue;
        EXPECT_FALSE(seen.contains(*name)) << code;
        seen.append(*name);
    }
    for (quint16 code = 0; code <= 50; ++code)
        EXPECT_TRUE(PortalTriggers::keysymName(code).has_value()) << code;
    EXPECT_EQ(PortalTriggers::keysymName(53), QStringLiteral("Escape"));
}

} // namespace
