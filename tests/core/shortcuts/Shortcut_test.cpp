// The shortcut model: modifier sets from event flags, side-less folding, labels, key names,
// and the JSON forms of shortcuts and bindings read and written exactly.
#include "core/shortcuts/KeyNames.h"
#include "core/shortcuts/ModifierKeys.h"
#include "core/shortcuts/Shortcut.h"
#include "core/shortcuts/ShortcutBinding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using M = ModifierKeys;

// Renders an object or array as compact JSON so tests can compare exact text. QJsonObject keeps
// its keys sorted, which is why the expected strings put keyCode before modifiers and id before
// mode. A value that is neither comes out as [], because toArray() then returns an empty array.
QByteArray compact(const QJsonValue& v)
{
    return v.isObject() ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
                        : QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
}

QJsonValue parse(const char* text)
{
    // The brackets make the text an array, so a bare value such as a string can be parsed too and
    // is read back as element 0.
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    EXPECT_TRUE(d.isArray()) << text;
    return d.array().at(0);
}

// Puts the launch-time words back after a test that replaces them.
struct WordsGuard
{
    // The words are shared by the whole process, so replacements left behind would break the label
    // tests that expect the Korean words. As a destructor, this also runs when a test leaves early
    // on a failed ASSERT.
    ~WordsGuard()
    {
        M::setLabelWords(QStringLiteral("왼쪽"), QStringLiteral("오른쪽"));
        KeyNames::setKeyWord(QStringLiteral("키"));
    }
};

TEST(ModifierKeys, FromDeviceFlags)
{
    // The flags carry one device bit per side, while the mask has its own layout of left/right
    // pairs: Control 1/2, Option 4/8, Shift 16/32, Command 64/128, then fn 256. So 0x2010 becomes
    // 2 + 128 = 130.
    struct Case
    {
        quint64 flags;
        bool fn;
        qint64 mask;
    } cases[] = {
        {0x2010, false, 130},   // right Control, right Command
        {0x100000, false, 0},   // device-independent Command only
        {0x800000, false, 0},   // the secondary-Fn flag does not make Fn
        {0x0, true, 256},       // Fn only from the argument
        {0x207F, true, 511},    // every device bit
        {0x120001, false, 1},   // left Control among independent bits
        {0x0022, false, 4 | 16} // left Option, left Shift
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(M::fromDeviceFlags(c.flags, c.fn).rawValue, c.mask);
    }
}

TEST(ModifierKeys, SidelessFoldsRightOntoLeftAndDropsUnknownBits)
{
    struct Case
    {
        qint64 in, out;
    } cases[] = {{272 - 16 + 32, 272}, // {fn, rightShift} -> {fn, leftShift}
                 {0x1FF, 0x155},       {0xAA, 0x55}, {0x200 | 2, 1}, {0, 0}, {-1, 0x155}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Each right bit moves down one place onto its left partner, and bits above fn are
        // dropped. All nine bits, 0x1FF, become 0x155 (256 + 64 + 16 + 4 + 1), while 0x200 | 2
        // loses the unknown bit and turns right Control, 2, into 1.
        EXPECT_EQ(M(c.in).sideless().rawValue, c.out);
    }
}

TEST(ModifierKeys, LabelsInFixedOrder)
{
    struct Case
    {
        M keys;
        const char* sided;
        const char* sideless;
    } cases[] = {
        {{M::leftControl, M::leftCommand}, "왼쪽 Ctrl + 왼쪽 Super", "Ctrl+Super"},
        {{M::fn, M::rightOption}, "Fn + 오른쪽 Alt", "Fn+Alt"},
        {{M::leftCommand, M::rightCommand}, "왼쪽 Super + 오른쪽 Super", "Super"},
        {{M::leftControl, M::rightCommand}, "왼쪽 Ctrl + 오른쪽 Super", "Ctrl+Super"},
        {{M::fn, M::leftShift}, "Fn + 왼쪽 Shift", "Fn+Shift"},
        {{M::rightCommand, M::leftShift, M::rightOption, M::leftControl},
         "왼쪽 Ctrl + 오른쪽 Alt + 왼쪽 Shift + 오른쪽 Super",
         "Ctrl+Alt+Shift+Super"},
        {M::fn, "Fn", "Fn"},
        {M(), "", ""},
        {M(0x400), "", ""}, // unknown bits have no label
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sided);
        // The order comes from the set and not from the initializer, as the four-modifier row
        // shows. Fn has no side word. With both Command keys held, the sided form lists the two,
        // while the side-less form below merges them into one Super.
        EXPECT_EQ(c.keys.label(true), QString::fromUtf8(c.sided));
        EXPECT_EQ(c.keys.label(false), QString::fromUtf8(c.sideless));
    }
}

TEST(ModifierKeys, JsonIsTheBareMaskWithUnknownBitsKept)
{
    // 0x1041 is 0x1000 + 65. The 0x1000 bit lies outside the nine known ones, yet it has to
    // survive both directions, unlike in sideless().
    EXPECT_EQ(M(0x1041).toJson(), QJsonValue(0x1041));
    EXPECT_EQ(M::fromJson(QJsonValue(0x1041)), M(0x1041));
    EXPECT_EQ(M::fromJson(QJsonValue(65.0)), M(65));
    for (const QJsonValue& bad : {QJsonValue(65.5), QJsonValue("65"), QJsonValue(true),
                                  QJsonValue(QJsonValue::Null), QJsonValue(QJsonArray{65})}) {
        // compact() renders just objects and arrays, so the bad value is wrapped in an array to
        // show up in the failure message.
        EXPECT_FALSE(M::fromJson(bad).has_value()) << compact(QJsonArray{bad}).constData();
    }
}

TEST(Shortcut, KeyShortcutsAreSidelessChordsKeepSides)
{
    // The constructor that takes a key folds the sides: 2 + 8 + 128 = 138 becomes 1 + 4 + 64 = 69.
    // The two shortcuts are therefore equal as stored.
    const Shortcut right(6, {M::rightControl, M::rightOption, M::rightCommand});
    EXPECT_EQ(right.modifiers.rawValue, 69);
    EXPECT_EQ(right, Shortcut(6, {M::leftControl, M::leftOption, M::leftCommand}));
    EXPECT_FALSE(right.isModifierOnly());

    // The constructor without a key leaves the sides alone, so right Command stays 128 and differs
    // from left Command, 64.
    const Shortcut chord(M::rightCommand);
    EXPECT_EQ(chord.modifiers.rawValue, 128);
    EXPECT_TRUE(chord.isModifierOnly());
    EXPECT_NE(chord, Shortcut(M::leftCommand));
    EXPECT_NE(Shortcut(0, M()), Shortcut(M())); // key A alone is not an empty chord
}

TEST(Shortcut, Labels)
{
    struct Case
    {
        Shortcut shortcut;
        const char* sided;
        const char* sideless;
    } cases[] = {
        {Shortcut(6, {M::leftControl, M::leftOption, M::leftCommand}), "Ctrl+Alt+Super+Z",
         "Ctrl+Alt+Super+Z"},
        {Shortcut(6, M::fn), "Fn+Z", "Fn+Z"},
        {Shortcut(122, {M::fn, M::leftCommand}), "Fn+Super+F1", "Fn+Super+F1"},
        {Shortcut(49, M()), "Space", "Space"},
        {Shortcut(52, M::leftShift), "Shift+키 52", "Shift+키 52"},
        {Shortcut(M::rightCommand), "오른쪽 Super", "Super"},
        {Shortcut(M::fn), "Fn", "Fn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sided);
        // A key shortcut built here has already lost its sides, so even the sided label has none
        // and uses the tight form. The argument changes the result just for the modifier-only
        // right Command row.
        EXPECT_EQ(c.shortcut.label(true), QString::fromUtf8(c.sided));
        EXPECT_EQ(c.shortcut.label(false), QString::fromUtf8(c.sideless));
    }
}

TEST(Shortcut, JsonForms)
{
    EXPECT_EQ(compact(Shortcut(M::fn).toJson()), R"({"modifiers":256})");
    EXPECT_EQ(compact(Shortcut(6, {M::leftControl, M::leftOption, M::leftCommand}).toJson()),
              R"({"keyCode":6,"modifiers":69})");

    struct Read
    {
        const char* json;
        // An empty optional means the JSON must be refused. A missing or null keyCode stands for
        // modifier-only and unknown members are ignored, but modifiers is required. A keyCode has
        // to be a whole number from 0 to 65535, so 65536 is refused and not wrapped to 0.
        std::optional<Shortcut> expected;
    } reads[] = {
        {R"({"modifiers":256})", Shortcut(M::fn)},
        {R"({"keyCode":null,"modifiers":65})", Shortcut(M{M::leftControl, M::leftCommand})},
        {R"({"modifiers":69,"keyCode":6})", Shortcut(6, M(69))},
        {R"({"keyCode":65535,"modifiers":0,"extra":1})", Shortcut(65535, M())},
        {R"({"keyCode":6.0,"modifiers":65.0})", Shortcut(6, M(65))},
        {R"({"keyCode":6})", std::nullopt},
        {R"({"keyCode":6,"modifiers":null})", std::nullopt},
        {R"({"keyCode":6,"modifiers":"69"})", std::nullopt},
        {R"({"keyCode":6,"modifiers":6.5})", std::nullopt},
        {R"({"keyCode":"6","modifiers":0})", std::nullopt},
        {R"({"keyCode":65536,"modifiers":0})", std::nullopt},
        {R"({"keyCode":-1,"modifiers":0})", std::nullopt},
        {R"({"keyCode":true,"modifiers":0})", std::nullopt},
        {R"([6, 69])", std::nullopt},
        {R"("⌘Z")", std::nullopt},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.json);
        EXPECT_EQ(Shortcut::fromJson(parse(r.json)), r.expected);
    }

    // Stored right-side bits of a key shortcut are read as stored, not folded.
    const auto sided = Shortcut::fromJson(parse(R"({"keyCode":6,"modifiers":130})"));
    ASSERT_TRUE(sided);
    EXPECT_EQ(sided->modifiers.rawValue, 130);
    // Writing gives 130 (2 + 128) again, so loading and saving keeps the stored bits. Code that
    // compares stored shortcuts must fold the sides itself.
    EXPECT_EQ(compact(sided->toJson()), R"({"keyCode":6,"modifiers":130})");
}

TEST(KeyNames, NamesAndFallback)
{
    struct Case
    {
        quint16 code;
        const char* name;
    } cases[] = {{0, "A"},           {6, "Z"},          {10, "§"},      {36, "Return"},
                 {42, "\\"},         {50, "`"},         {51, "Delete"}, {53, "Esc"},
                 {64, "F17"},        {76, "Enter"},     {102, "英数"},  {104, "かな"},
                 {117, "⌦"},         {121, "PageDown"}, {122, "F1"},    {126, "↑"},
                 {52, "키 52"},      {55, "키 55"},     {63, "키 63"},  {127, "키 127"},
                 {65535, "키 65535"}};
    for (const Case& c : cases) {
        // A code without a name of its own, such as 52, falls back to the key word, a space and
        // the decimal number. Code 0 is a real key, so zero cannot mean "no key".
        EXPECT_EQ(KeyNames::name(c.code), QString::fromUtf8(c.name)) << c.code;
    }
    EXPECT_EQ(KeyNames::escape, 53);
}

TEST(KeyNames, ReplacedWordsAppearInLaterLabels)
{
    WordsGuard guard;
    M::setLabelWords("L", "R");
    KeyNames::setKeyWord("key");
    // Labels use the words in force when they are built. Just the side words were replaced, so
    // Ctrl and Super stay.
    EXPECT_EQ(M({M::leftControl, M::leftCommand}).label(true), "L Ctrl + L Super");
    EXPECT_EQ(Shortcut(M::rightShift).label(true), "R Shift");
    EXPECT_EQ(KeyNames::name(55), "key 55");
}

TEST(ShortcutBinding, DefaultsAreFreshEachTime)
{
    const QList<ShortcutBinding> a = ShortcutBinding::defaults();
    const QList<ShortcutBinding> b = ShortcutBinding::defaults();
    ASSERT_EQ(a.size(), 2);
    ASSERT_EQ(b.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(a[i].shortcut, b[i].shortcut);
        EXPECT_EQ(a[i].mode, b[i].mode);
        // Each call makes new ids, and equality includes the id, so matching defaults from two
        // calls differ. Whoever needs a stable id has to keep the list instead of calling
        // defaults() again.
        EXPECT_NE(a[i].id, b[i].id);
        EXPECT_NE(a[i], b[i]);
    }
    EXPECT_EQ(a[0].shortcut, Shortcut(M::fn));
    EXPECT_EQ(a[0].mode, TriggerMode::hold);
    EXPECT_EQ(a[1].shortcut, Shortcut(M(65)));
    EXPECT_EQ(a[1].mode, TriggerMode::toggle);
    const ShortcutBinding command = ShortcutBinding::defaultCommand();
    // 81 is left Control 1 + left Shift 16 + left Command 64, the toggle default's 65 plus Shift.
    EXPECT_EQ(command.shortcut, Shortcut(M(81)));
    EXPECT_EQ(command.mode, TriggerMode::hold);
    EXPECT_NE(command.id, ShortcutBinding::defaultCommand().id);

    EXPECT_EQ(a[0].shortcut.label(true), "Fn");
    EXPECT_EQ(a[1].shortcut.label(true), "왼쪽 Ctrl + 왼쪽 Super");
    EXPECT_EQ(command.shortcut.label(true), "왼쪽 Ctrl + 왼쪽 Shift + 왼쪽 Super");
}

TEST(ShortcutBinding, JsonForm)
{
    const QUuid id = QUuid::fromString(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
    const ShortcutBinding binding{id, Shortcut(M{M::leftControl, M::leftCommand}),
                                  TriggerMode::toggle};
    // The id is written in uppercase without braces although it was parsed from lowercase. QUuid
    // compares by value, so the round trip below still gives an equal binding.
    EXPECT_EQ(compact(binding.toJson()),
              R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","mode":"toggle",)"
              R"("shortcut":{"modifiers":65}})");
    EXPECT_EQ(ShortcutBinding::fromJson(binding.toJson()), binding);

    struct Read
    {
        const char* json;
        // The id, shortcut and mode are each required, and mode must match in letter case. The id
        // may be in either case but needs its hyphens and no braces, which is stricter than
        // QUuid::fromString. An empty shortcut object fails because it lacks modifiers.
        bool decodes;
    } reads[] = {
        {R"({"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","shortcut":{"modifiers":65},"mode":"toggle"})",
         true},
        {R"({"id":"00000000-0000-0000-0000-000000000000","shortcut":{"modifiers":0},"mode":"hold"})",
         true},
        {R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","shortcut":{"modifiers":65},"mode":"Toggle"})",
         false},
        {R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","shortcut":{"modifiers":65},"mode":"HOLD"})",
         false},
        {R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","shortcut":{"modifiers":65}})", false},
        {R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","mode":"hold"})", false},
        {R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","shortcut":{},"mode":"hold"})", false},
        {R"({"shortcut":{"modifiers":65},"mode":"hold"})", false},
        {R"({"id":"{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}","shortcut":{"modifiers":65},"mode":"hold"})",
         false},
        {R"({"id":"0A1B2C3D4E5F4A6B8C7D9E0F1A2B3C4D","shortcut":{"modifiers":65},"mode":"hold"})",
         false},
        {R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4G","shortcut":{"modifiers":65},"mode":"hold"})",
         false},
        {R"({"id":42,"shortcut":{"modifiers":65},"mode":"hold"})", false},
        {R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","shortcut":{"modifiers":65},"mode":0})",
         false},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.json);
        EXPECT_EQ(ShortcutBinding::fromJson(parse(r.json)).has_value(), r.decodes);
    }
    // The row is picked by index, so the table's order matters. An all-zero id is valid input:
    // success is told by the optional, not by id.isNull().
    const auto nil = ShortcutBinding::fromJson(parse(reads[1].json));
    ASSERT_TRUE(nil);
    EXPECT_TRUE(nil->id.isNull());
}

TEST(ShortcutBinding, FirstClashComparesSidelessModifiers)
{
    // A stored binding keeps whatever bits it was written with: right Command + Z here.
    Shortcut rightSuperZ;
    // The fields are set one by one because the key constructor would fold 128 to 64 and lose the
    // stored right side.
    rightSuperZ.keyCode = 6;
    rightSuperZ.modifiers = M::rightCommand;
    const ShortcutBinding dictation{QUuid::createUuid(), rightSuperZ, TriggerMode::toggle};
    const ShortcutBinding fnHeld{QUuid::createUuid(), Shortcut(M{M::fn}), TriggerMode::hold};
    const ShortcutBinding command{QUuid::createUuid(), Shortcut(7, M{M::leftControl}),
                                  TriggerMode::hold};

    struct Case
    {
        quint16 key;
        M mods;
        std::optional<Shortcut> clash;
    } cases[] = {
        {6, M{M::leftCommand}, rightSuperZ},                // the side-less monitor fires on it
        {6, M{M::rightCommand}, rightSuperZ},               // either side asked
        {6, M{M::leftCommand, M::leftShift}, std::nullopt}, // an extra modifier
        {7, M{M::leftControl}, command.shortcut},           // the command binding counts
        {7, M{M::rightControl}, command.shortcut},
        {8, M{M::fn}, std::nullopt}, // modifier-only blocks no key
    };
    for (const Case& c : cases) {
        // Both sides of the comparison are folded: an asked 64 or 128 becomes 64, and so does the
        // stored 128. The shortcut handed back is still the stored one, with 128.
        EXPECT_EQ(firstClash({fnHeld, dictation}, command, c.key, c.mods), c.clash)
            << c.key << " " << c.mods.rawValue;
    }
    EXPECT_EQ(firstClash({dictation}, std::nullopt, 7, M{M::leftControl}), std::nullopt);
}

TEST(TriggerMode, RawTexts)
{
    EXPECT_EQ(toRaw(TriggerMode::hold), "hold");
    EXPECT_EQ(toRaw(TriggerMode::toggle), "toggle");
    EXPECT_EQ(fromRaw<TriggerMode>(u"toggle"), TriggerMode::toggle);
    EXPECT_EQ(fromRaw<TriggerMode>(u"hold "), std::nullopt);
}

} // namespace
