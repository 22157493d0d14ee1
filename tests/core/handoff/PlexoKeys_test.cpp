/*
 * Key bindings are tested from the smallest piece up: one key specification, the lookup tables,
 * the [keys] table as raw strings, then the picker, up and down bindings built from them. A
 * specification that names no key gives nullopt, and the bindings pass that on instead of falling
 * back to a default. The last test covers where the configuration file is looked for.
 */
#include "core/handoff/PlexoKeys.h"

#include <gtest/gtest.h>

namespace {

// The flags follow the field order of KeyStroke: control, option, shift, command. A flag in the
// wrong position still compiles, since all are bool.
KeyStroke key(quint16 code, bool control = false, bool option = false, bool shift = false,
              bool command = false)
{
    return KeyStroke{code, control, option, shift, command};
}

TEST(PlexoKeys, ParsesSpecifications)
{
    // Parts are split at '+', trimmed and compared without case; a repeated modifier changes
    // nothing. cmd, super and meta all set command, alt and opt set option. The last part must be
    // a known key and no part may be empty, so "ctrl+" and "ctrl++b" fail.
    struct Case
    {
        const char* spec;
        std::optional<KeyStroke> expected;
    } cases[] = {
        {"ctrl+b", key(11, true)},
        {"Ctrl + B", key(11, true)},
        {"control+control+b", key(11, true)},
        {"cmd+shift+f5", key(96, false, false, true, true)},
        {"super+a", key(0, false, false, false, true)},
        {"meta+opt+`", key(50, false, true, false, true)},
        {"alt+w", key(13, false, true)},
        {"return", key(36)},
        {"enter", key(36)},
        {"escape", key(53)},
        {"esc", key(53)},
        {"1", key(18)},
        {"0", key(29)},
        {"-", key(27)},
        {"\t up \t", key(126)},
        {"hyper+a", std::nullopt},
        {"ctrl+", std::nullopt},
        {"+", std::nullopt},
        {"ctrl++b", std::nullopt},
        {"", std::nullopt},
        {"ab", std::nullopt},
        {"é", std::nullopt},
        {"shift+1+", std::nullopt},
        {"kp_1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlexoKeys::parse(QString::fromUtf8(c.spec)), c.expected) << c.spec;
}

TEST(PlexoKeys, TablesHoldEveryNamedKeyAndCharacter)
{
    EXPECT_EQ(PlexoKeys::named().size(), 22);
    EXPECT_EQ(PlexoKeys::chars().size(), 47);
    EXPECT_EQ(PlexoKeys::chars().value(u's'), 1);
    EXPECT_EQ(PlexoKeys::chars().value(u'\\'), 42);
    // Upper-case 'A' is no entry, so case has to be folded before the lookup.
    EXPECT_FALSE(PlexoKeys::chars().contains(u'A'));
}

TEST(PlexoKeys, ReadsOnlyTheKeysTable)
{
    const QString toml =
        QStringLiteral("prefix = \"ctrl+q\"\n" // before any table: not read
                       "[keys]\n"
                       "# prefix = \"ctrl+z\"\n"
                       "\t prefix\t= \"ctrl+a\" # the tmux habit\n"
                       "workspace_picker = \"prefix+s\"\n"
                       "navigate_workspace_up = 'k'\n" // single quotes are not read
                       "no_equals \"x\"\n"
                       "one_quote = \"x\n"
                       "\"quoted\" = \"kept \\\" as is\"\n"
                       "\n"
                       "[keys.more]\n"
                       "navigate_workspace_down = \"j\"\n"
                       "[keys]\n"
                       "prefix = \"ctrl+c\"\n" // a later line replaces an earlier one
                       "[keys] # comment\n"
                       "navigate_workspace_down = \"j\"\n");
    // A value runs from its opening quote to the next quote, without escapes, so the one
    // containing \" ends at the backslash. The key keeps its own quotes. Neither [keys.more] nor
    // "[keys] # comment" counts as the [keys] header, which is why navigate_workspace_down is
    // missing.
    const QMap<QString, QString> expected{
        {"prefix", "ctrl+c"},
        {"workspace_picker", "prefix+s"},
        {"\"quoted\"", "kept \\"},
    };
    EXPECT_EQ(PlexoKeys::keyValues(toml), expected);
}

// A configuration saved with CRLF line ends (an editor on another system) is read as the same
// file with LF ends; only the CR right before a line end goes, a CR inside a value stays.
TEST(PlexoKeys, CrlfLineEndsReadAsTheSameFile)
{
    // In the last row one CR is left on the header, so [keys] is not recognised and nothing is
    // read; spaces and tabs after it are accepted, as in the second row.
    struct Case
    {
        const char* toml;
        QMap<QString, QString> expected;
    } cases[] = {
        {"[keys]\r\nprefix = \"ctrl+a\"\r\nworkspace_picker = \"prefix+s\"\r\n",
         {{"prefix", "ctrl+a"}, {"workspace_picker", "prefix+s"}}},
        {"[keys] \t\r\n\r\nprefix = \"ctrl+a\"\r\n[other]\r\nprefix = \"ctrl+z\"\r\n",
         {{"prefix", "ctrl+a"}}},
        {"[keys]\r\nprefix = \"ctrl+a\"\r", {{"prefix", "ctrl+a"}}}, // no final LF
        {"[keys]\r\n\"odd\r\" = \"x\r\"\r\n", {{"\"odd\r\"", "x\r"}}},
        {"[keys]\r\r\nprefix = \"ctrl+a\"\n", {}}, // one CR belongs to the line end, not two
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlexoKeys::keyValues(QString::fromUtf8(c.toml)), c.expected) << c.toml;

    const PlexoKeys::Bindings ctrlA{{key(0, true), key(1)}, key(126), key(125)};
    EXPECT_EQ(PlexoKeys::bindings(QStringLiteral(
                  "[keys]\r\nprefix = \"ctrl+a\"\r\nworkspace_picker = \"prefix+s\"\r\n")),
              ctrlA);
}

TEST(PlexoKeys, BindingsWithDefaultsAndConfiguredKeys)
{
    // The list holds the strokes that open the picker; the up and down keys follow. With no text,
    // no [keys] table or only a single-quoted value, nothing is read and these apply.
    const PlexoKeys::Bindings defaults{{key(11, true), key(13)}, key(126), key(125)};
    EXPECT_EQ(PlexoKeys::bindings(std::nullopt), defaults);
    EXPECT_EQ(PlexoKeys::bindings(QStringLiteral("[other]\nprefix = \"ctrl+a\"\n")), defaults);
    EXPECT_EQ(PlexoKeys::bindings(QStringLiteral("[keys]\nprefix = 'ctrl+a'\n")), defaults);

    // "prefix+s" becomes two strokes, the prefix and then s, while "alt+w" is one stroke without
    // the prefix. A single entry that cannot be parsed makes the whole result nullopt.
    struct Case
    {
        const char* toml;
        std::optional<PlexoKeys::Bindings> expected;
    } cases[] = {
        {"[keys]\nprefix = \"ctrl+a\"\nworkspace_picker = \"prefix+s\"\n",
         PlexoKeys::Bindings{{key(0, true), key(1)}, key(126), key(125)}},
        {"[keys]\nworkspace_picker = \"Prefix+W\"\n", defaults},
        {"[keys]\nworkspace_picker = \"alt+w\"\nnavigate_workspace_up = \"k\"\n",
         PlexoKeys::Bindings{{key(13, false, true)}, key(40), key(125)}},
        {"[keys]\nworkspace_picker = \"prefix+\"\n", std::nullopt},
        {"[keys]\nworkspace_picker = \"prefix+nothing\"\n", std::nullopt},
        {"[keys]\nprefix = \"hyper+b\"\n", std::nullopt},
        {"[keys]\nnavigate_workspace_down = \"\"\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlexoKeys::bindings(QString::fromUtf8(c.toml)), c.expected) << c.toml;
}

TEST(PlexoKeys, ConfigPathFromVariableElseHome)
{
    // An unset variable and a null string both lead to the path below the home directory.
    EXPECT_EQ(PlexoKeys::configPath(QStringLiteral("/etc/p.toml"), "/home/u"), "/etc/p.toml");
    EXPECT_EQ(PlexoKeys::configPath(QString(), "/home/u"), "/home/u/.config/plexo/config.toml");
    EXPECT_EQ(PlexoKeys::configPath(std::nullopt, "/home/u"), "/home/u/.config/plexo/config.toml");
}

} // namespace
