// Shortcuts as GNOME accelerator strings, both ways: what can be a GNOME keybinding, and
// what GNOME's own spellings of one read back as.
#include "core/shortcuts/Accelerator.h"

#include <gtest/gtest.h>

namespace {
constexpr quint16 keyD = 2, keyF1 = 122, keySpace = 49, keyLeft = 123, keySlash = 44;
const ModifierKeys super = ModifierKeys::leftCommand, alt = ModifierKeys::leftOption,
                   ctrl = ModifierKeys::leftControl, shift = ModifierKeys::leftShift;
} // namespace

TEST(Accelerator, WritesOnlyWhatGnomeCanBind)
{
    struct Case
    {
        Shortcut shortcut;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {Shortcut(keyD, {super, alt}), QStringLiteral("<Alt><Super>d")},
        {Shortcut(keyF1, {ctrl, shift}), QStringLiteral("<Control><Shift>F1")},
        {Shortcut(keySpace, {ModifierKeys::rightControl}), QStringLiteral("<Control>space")},
        {Shortcut(keyLeft, {super}), QStringLiteral("<Super>Left")},
        {Shortcut(keySlash, {ctrl}), QStringLiteral("<Control>slash")},
        // No form: a bare key or Shift alone would take the key from every application, Fn
        // is no modifier GNOME knows, a chord has no key, and a key without a name here.
        {Shortcut(keyD, {}), std::nullopt},
        {Shortcut(keyD, {shift}), std::nullopt},
        {Shortcut(keyD, {super, ModifierKeys::fn}), std::nullopt},
        {Shortcut(ModifierKeys{ModifierKeys::leftControl, ModifierKeys::leftCommand}),
         std::nullopt},
        {Shortcut(102, {super}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortcut.label(true).toStdString());
        EXPECT_EQ(Accelerator::fromShortcut(c.shortcut), c.expected);
        if (c.expected)
            EXPECT_EQ(Accelerator::toShortcut(*c.expected),
                      Shortcut(*c.shortcut.keyCode, c.shortcut.modifiers));
    }
}

TEST(Accelerator, ReadsGnomesSpellings)
{
    const Shortcut superAltD(keyD, {super, alt});
    for (const char* text : {"<Super><Alt>d", "<super><alt>D", "<Alt><Super>d", " <Mod1><Super>d"})
        EXPECT_EQ(Accelerator::toShortcut(QString::fromLatin1(text)), superAltD) << text;
    EXPECT_EQ(Accelerator::toShortcut(QStringLiteral("<Primary>F1")), Shortcut(keyF1, {ctrl}));
    EXPECT_EQ(Accelerator::toShortcut(QStringLiteral("<Ctrl><Shift>F1")),
              Shortcut(keyF1, {ctrl, shift}));
    for (const char* text :
         {"", "<Super>", "d", "<Hyper>d", "<Super>nosuchkey", "<Super", "<Shift>d"})
        EXPECT_FALSE(Accelerator::toShortcut(QString::fromLatin1(text))) << text;
}
