/*
 * Converts shortcuts to accelerator strings and back through one table of keys and one of
 * modifiers. fromShortcut alone decides which shortcuts have a form; toShortcut parses the text
 * into a candidate and puts it through fromShortcut, so both directions accept the same set. No
 * call leaves anything behind that changes a later one.
 */
#include "core/shortcuts/Accelerator.h"

#include <QRegularExpression>

namespace Accelerator {
namespace {

struct Named
{
    quint16 code;
    // toShortcut compares this text exactly and lowers a single letter first, so the letters here
    // must stay in lower case.
    const char* keysym;
};

// The core's key codes (macOS virtual key codes, by place on an ANSI keyboard) and the keysym
// of the key at that place on a US layout, the name GNOME's accelerators use.
constexpr Named keys[] = {
    {0, "a"},         {1, "s"},           {2, "d"},
    {3, "f"},         {4, "h"},           {5, "g"},
    {6, "z"},         {7, "x"},           {8, "c"},
    {9, "v"},         {11, "b"},          {12, "q"},
    {13, "w"},        {14, "e"},          {15, "r"},
    {16, "y"},        {17, "t"},          {18, "1"},
    {19, "2"},        {20, "3"},          {21, "4"},
    {22, "6"},        {23, "5"},          {24, "equal"},
    {25, "9"},        {26, "7"},          {27, "minus"},
    {28, "8"},        {29, "0"},          {30, "bracketright"},
    {31, "o"},        {32, "u"},          {33, "bracketleft"},
    {34, "i"},        {35, "p"},          {36, "Return"},
    {37, "l"},        {38, "j"},          {39, "apostrophe"},
    {40, "k"},        {41, "semicolon"},  {42, "backslash"},
    {43, "comma"},    {44, "slash"},      {45, "n"},
    {46, "m"},        {47, "period"},     {48, "Tab"},
    {49, "space"},    {50, "grave"},      {51, "BackSpace"},
    {122, "F1"},      {120, "F2"},        {99, "F3"},
    {118, "F4"},      {96, "F5"},         {97, "F6"},
    {98, "F7"},       {100, "F8"},        {101, "F9"},
    {109, "F10"},     {103, "F11"},       {111, "F12"},
    {123, "Left"},    {124, "Right"},     {125, "Down"},
    {126, "Up"},      {115, "Home"},      {119, "End"},
    {116, "Page_Up"}, {121, "Page_Down"}, {117, "Delete"},
    {76, "KP_Enter"},
};

struct Modifier
{
    ModifierKeys key;
    const char* name; // as written
};
// The entry order is the order written out. Left members are enough because fromShortcut folds the
// sides together before it looks here.
constexpr Modifier modifiers[] = {
    {ModifierKeys::leftControl, "Control"},
    {ModifierKeys::leftOption, "Alt"},
    {ModifierKeys::leftShift, "Shift"},
    {ModifierKeys::leftCommand, "Super"},
};

constexpr ModifierKeys guarding{ModifierKeys::leftControl, ModifierKeys::leftOption,
                                ModifierKeys::leftCommand};

} // namespace

std::optional<QString> fromShortcut(const Shortcut& shortcut)
{
    if (!shortcut.keyCode)
        return std::nullopt;
    // The side is lost here: rightCommand (128) becomes leftCommand (64), so a shortcut read back
    // from its string holds left modifiers. Fn survives the folding, which lets the next test see
    // it.
    const ModifierKeys mods = shortcut.modifiers.sideless();
    // Overlap with the guarding mask (1 + 4 + 64 = 69) is enough, so one of its three modifiers
    // will do. Shift alone is 16, and 16 & 69 is 0, hence none.
    if (mods.contains(ModifierKeys::fn) || !(mods.rawValue & guarding.rawValue))
        return std::nullopt;
    const char* keysym = nullptr;
    for (const Named& named : keys)
        if (named.code == *shortcut.keyCode)
            keysym = named.keysym;
    if (!keysym)
        return std::nullopt;
    // Key code 2 with Alt and Super (4 + 64) gives "<Alt><Super>d".
    QString text;
    for (const Modifier& modifier : modifiers)
        if (mods.contains(modifier.key))
            text += u'<' + QLatin1String(modifier.name) + u'>';
    return text + QLatin1String(keysym);
}

std::optional<Shortcut> toShortcut(const QString& accelerator)
{
    static const QRegularExpression part(QStringLiteral("^<([A-Za-z0-9_]+)>"));
    QString rest = accelerator.trimmed();
    ModifierKeys mods;
    while (rest.startsWith(u'<')) {
        const QRegularExpressionMatch match = part.match(rest);
        // A malformed bracket such as "<>" must end the parse here, since nothing would be
        // consumed and the loop would never finish.
        if (!match.hasMatch())
            return std::nullopt;
        const QString name = match.captured(1).toLower();
        if (name == u"control" || name == u"ctrl" || name == u"primary" || name == u"ctl")
            mods.insert(ModifierKeys::leftControl);
        else if (name == u"alt" || name == u"mod1")
            mods.insert(ModifierKeys::leftOption);
        else if (name == u"shift" || name == u"shft")
            mods.insert(ModifierKeys::leftShift);
        else if (name == u"super")
            mods.insert(ModifierKeys::leftCommand);
        else
            return std::nullopt;
        // Only the bracket just read is dropped. A blank after it stays in the key text, so "<Alt>
        // d" looks for " d" and finds no key.
        rest = rest.mid(match.capturedLength());
    }
    if (rest.isEmpty())
        return std::nullopt;
    // A single letter stands for its key in either case; longer names are exact.
    const QString key = rest.size() == 1 ? rest.toLower() : rest;
    for (const Named& named : keys) {
        if (key == QLatin1String(named.keysym)) {
            const Shortcut shortcut(named.code, mods);
            // A bare "d" or "<Shift>d" parses well this far; this check turns away what
            // fromShortcut would not write. "<Primary>D" passes, as key code 2 with leftControl.
            if (!fromShortcut(shortcut))
                return std::nullopt;
            return shortcut;
        }
    }
    return std::nullopt;
}

} // namespace Accelerator
