#include "platform/KeyCodes.h"

#include <array>
#include <utility>

namespace KeyCodes {
namespace {

// (evdev code, core key code), one row per physical key. Keys without a counterpart on the
// core's keyboard (Print, Scroll Lock, Pause, Henkan, ...) are absent.
// clang-format off
constexpr std::pair<quint16, quint16> rows[] = {
    {1, 53}, // Escape
    {2, 18}, // 1
    {3, 19}, // 2
    {4, 20}, // 3
    {5, 21}, // 4
    {6, 23}, // 5
    {7, 22}, // 6
    {8, 26}, // 7
    {9, 28}, // 8
    {10, 25}, // 9
    {11, 29}, // 0
    {12, 27}, // -
    {13, 24}, // =
    {14, 51}, // Backspace: Delete
    {15, 48}, // Tab
    {16, 12}, // Q
    {17, 13}, // W
    {18, 14}, // E
    {19, 15}, // R
    {20, 17}, // T
    {21, 16}, // Y
    {22, 32}, // U
    {23, 34}, // I
    {24, 31}, // O
    {25, 35}, // P
    {26, 33}, // [
    {27, 30}, // ]
    {28, 36}, // Return
    {29, 59}, // left Control
    {30, 0}, // A
    {31, 1}, // S
    {32, 2}, // D
    {33, 3}, // F
    {34, 5}, // G
    {35, 4}, // H
    {36, 38}, // J
    {37, 40}, // K
    {38, 37}, // L
    {39, 41}, // ;
    {40, 39}, // '
    {41, 50}, // `
    {42, 56}, // left Shift
    {43, 42}, // backslash
    {44, 6}, // Z
    {45, 7}, // X
    {46, 8}, // C
    {47, 9}, // V
    {48, 11}, // B
    {49, 45}, // N
    {50, 46}, // M
    {51, 43}, // ,
    {52, 47}, // .
    {53, 44}, // /
    {54, 60}, // right Shift
    {55, 67}, // keypad *
    {56, 58}, // left Alt: left Option
    {57, 49}, // Space
    {58, 57}, // Caps Lock
    {59, 122}, // F1
    {60, 120}, // F2
    {61, 99}, // F3
    {62, 118}, // F4
    {63, 96}, // F5
    {64, 97}, // F6
    {65, 98}, // F7
    {66, 100}, // F8
    {67, 101}, // F9
    {68, 109}, // F10
    {69, 71}, // Num Lock: keypad Clear
    {71, 89}, // keypad 7
    {72, 91}, // keypad 8
    {73, 92}, // keypad 9
    {74, 78}, // keypad -
    {75, 86}, // keypad 4
    {76, 87}, // keypad 5
    {77, 88}, // keypad 6
    {78, 69}, // keypad +
    {79, 83}, // keypad 1
    {80, 84}, // keypad 2
    {81, 85}, // keypad 3
    {82, 82}, // keypad 0
    {83, 65}, // keypad .
    {86, 10}, // the ISO key beside left Shift: section
    {87, 103}, // F11
    {88, 111}, // F12
    {89, 94}, // JIS underscore (Ro)
    {95, 95}, // JIS keypad comma
    {96, 76}, // keypad Enter
    {97, 62}, // right Control
    {98, 75}, // keypad /
    {100, 61}, // right Alt: right Option
    {102, 115}, // Home
    {103, 126}, // Up
    {104, 116}, // Page Up
    {105, 123}, // Left
    {106, 124}, // Right
    {107, 119}, // End
    {108, 125}, // Down
    {109, 121}, // Page Down
    {110, 114}, // Insert, where Help sits
    {111, 117}, // Delete: forward delete
    {113, 74}, // Mute
    {114, 73}, // Volume Down
    {115, 72}, // Volume Up
    {117, 81}, // keypad =
    {122, 104}, // Hangul / Kana
    {123, 102}, // Hanja / Eisu
    {124, 93}, // JIS Yen
    {125, 55}, // left Super: left Command
    {126, 54}, // right Super: right Command
    {127, 110}, // Menu
    {183, 105}, // F13
    {184, 107}, // F14
    {185, 113}, // F15
    {186, 106}, // F16
    {187, 64}, // F17
    {188, 79}, // F18
    {189, 80}, // F19
    {190, 90}, // F20
};
// clang-format on

struct Tables
{
    std::array<qint32, 256> mac{};
    std::array<qint32, 128> x{};
    constexpr Tables()
    {
        mac.fill(-1);
        x.fill(-1);
        for (const auto& [evdev, macCode] : rows) {
            mac[evdev + evdevOffset] = macCode;
            if (x[macCode] < 0)
                x[macCode] = evdev + evdevOffset;
        }
    }
};
constexpr Tables tables;

} // namespace

std::optional<quint16> macFromX(quint32 xKeyCode)
{
    if (xKeyCode >= tables.mac.size() || tables.mac[xKeyCode] < 0)
        return std::nullopt;
    return quint16(tables.mac[xKeyCode]);
}

std::optional<quint8> xFromMac(quint16 macKeyCode)
{
    if (macKeyCode >= tables.x.size() || tables.x[macKeyCode] < 0)
        return std::nullopt;
    return quint8(tables.x[macKeyCode]);
}

ModifierKeys modifierForKeysym(quint32 keysym)
{
    switch (keysym) {
    case 0xffe3: // Control_L
        return ModifierKeys::leftControl;
    case 0xffe4: // Control_R
        return ModifierKeys::rightControl;
    case 0xffe9: // Alt_L
        return ModifierKeys::leftOption;
    case 0xffea: // Alt_R
    case 0xfe03: // ISO_Level3_Shift (AltGr)
        return ModifierKeys::rightOption;
    case 0xffe1: // Shift_L
        return ModifierKeys::leftShift;
    case 0xffe2: // Shift_R
        return ModifierKeys::rightShift;
    case 0xffeb: // Super_L
        return ModifierKeys::leftCommand;
    case 0xffec: // Super_R
        return ModifierKeys::rightCommand;
    case 0x100811d0: // XF86Fn, on the few keyboards that report it
        return ModifierKeys::fn;
    default:
        return {};
    }
}

} // namespace KeyCodes
