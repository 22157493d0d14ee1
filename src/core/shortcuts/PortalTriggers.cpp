/*
 * Writes a shortcut as trigger strings: modifier words joined by plus signs, then a keysym name.
 * triggers() is the way in. A shortcut with a key gives at most one string, while a modifier-only
 * one gives a string for each held modifier, left and right apart. An empty list means the
 * shortcut has no form here.
 */
#include "core/shortcuts/PortalTriggers.h"

#include <array>

namespace PortalTriggers {
namespace {

struct Named
{
    quint16 code;
    const char* keysym;
};

// Core key codes by the US layout's keysym at that place.
// clang-format off
constexpr Named named[] = {
    {0, "A"}, {1, "S"}, {2, "D"}, {3, "F"}, {4, "H"}, {5, "G"}, {6, "Z"}, {7, "X"}, {8, "C"},
    {9, "V"}, {10, "section"}, {11, "B"}, {12, "Q"}, {13, "W"}, {14, "E"}, {15, "R"},
    {16, "Y"}, {17, "T"}, {18, "1"}, {19, "2"}, {20, "3"}, {21, "4"}, {22, "6"}, {23, "5"},
    {24, "equal"}, {25, "9"}, {26, "7"}, {27, "minus"}, {28, "8"}, {29, "0"},
    {30, "bracketright"}, {31, "O"}, {32, "U"}, {33, "bracketleft"}, {34, "I"}, {35, "P"},
    {36, "Return"}, {37, "L"}, {38, "J"}, {39, "apostrophe"}, {40, "K"}, {41, "semicolon"},
    {42, "backslash"}, {43, "comma"}, {44, "slash"}, {45, "N"}, {46, "M"}, {47, "period"},
    {48, "Tab"}, {49, "space"}, {50, "grave"}, {51, "BackSpace"}, {53, "Escape"},
    {64, "F17"}, {65, "KP_Decimal"}, {67, "KP_Multiply"}, {69, "KP_Add"}, {71, "Num_Lock"},
    {75, "KP_Divide"}, {76, "KP_Enter"}, {78, "KP_Subtract"}, {79, "F18"}, {80, "F19"},
    {81, "KP_Equal"}, {82, "KP_0"}, {83, "KP_1"}, {84, "KP_2"}, {85, "KP_3"}, {86, "KP_4"},
    {87, "KP_5"}, {88, "KP_6"}, {89, "KP_7"}, {90, "F20"}, {91, "KP_8"}, {92, "KP_9"},
    {96, "F5"}, {97, "F6"}, {98, "F7"}, {99, "F3"}, {100, "F8"}, {101, "F9"}, {103, "F11"},
    {105, "F13"}, {106, "F16"}, {107, "F14"}, {109, "F10"}, {110, "Menu"}, {111, "F12"},
    {113, "F15"}, {114, "Insert"}, {115, "Home"}, {116, "Prior"}, {117, "Delete"},
    {118, "F4"}, {119, "End"}, {120, "F2"}, {121, "Next"}, {122, "F1"}, {123, "Left"},
    {124, "Right"}, {125, "Down"}, {126, "Up"},
};
// clang-format on

constexpr std::array<const char*, 128> table = [] {
    // Codes not listed stay null, which keysymName() reports as none. A listed code must be below
    // 128, or this constant evaluation fails to compile; a code listed twice would keep its last
    // name.
    std::array<const char*, 128> t{};
    for (const Named& n : named)
        t[n.code] = n.keysym;
    return t;
}();

// The modifier words, in the order "CTRL+ALT+SHIFT+LOGO".
struct Word
{
    // The left member stands for both sides, as prefix() folds the set before comparing.
    ModifierKeys sideless;
    const char* word;
};
constexpr Word words[] = {
    {ModifierKeys::leftControl, "CTRL"},
    {ModifierKeys::leftOption, "ALT"},
    {ModifierKeys::leftShift, "SHIFT"},
    {ModifierKeys::leftCommand, "LOGO"},
};

struct Member
{
    ModifierKeys key;
    const char* keysym;
};
// Unlike the words above, these keep the sides apart, because here the modifier itself is the key
// pressed.
constexpr Member members[] = {
    {ModifierKeys::leftControl, "Control_L"}, {ModifierKeys::rightControl, "Control_R"},
    {ModifierKeys::leftOption, "Alt_L"},      {ModifierKeys::rightOption, "Alt_R"},
    {ModifierKeys::leftShift, "Shift_L"},     {ModifierKeys::rightShift, "Shift_R"},
    {ModifierKeys::leftCommand, "Super_L"},   {ModifierKeys::rightCommand, "Super_R"},
};

// Every word carries its own trailing plus, so a keysym can be appended directly. Right Control
// with left Shift (2 + 16) folds to 17 and gives "CTRL+SHIFT+"; no modifiers give an empty text.
QString prefix(ModifierKeys modifiers)
{
    QString text;
    const ModifierKeys sideless = modifiers.sideless();
    for (const Word& w : words) {
        if (sideless.contains(w.sideless))
            text += QLatin1String(w.word) + QLatin1Char('+');
    }
    return text;
}

} // namespace

std::optional<QString> keysymName(quint16 keyCode)
{
    if (keyCode >= table.size() || !table[keyCode])
        return std::nullopt;
    return QString::fromLatin1(table[keyCode]);
}

QStringList triggers(const Shortcut& shortcut)
{
    // Fn has no word in the table, so prefix() would drop it without notice and the trigger would
    // stand for a different shortcut.
    if (shortcut.modifiers.contains(ModifierKeys::fn))
        return {};
    // This asks whether a key is present, not whether its code is non-zero: code 0 is the A key.
    if (shortcut.keyCode) {
        const std::optional<QString> key = keysymName(*shortcut.keyCode);
        if (!key)
            return {};
        return {prefix(shortcut.modifiers) + *key};
    }
    QStringList out;
    const QString words = prefix(shortcut.modifiers);
    // Any of the held modifiers may be the last one pressed, so each gets its own trigger behind
    // the full prefix. Left Control with left Super gives "CTRL+LOGO+Control_L" and
    // "CTRL+LOGO+Super_L". The original set is tested, not the folded one, to keep the side.
    for (const Member& m : members) {
        if (shortcut.modifiers.contains(m.key))
            out.append(words + QLatin1String(m.keysym));
    }
    return out;
}

} // namespace PortalTriggers
