#include "platform/KeyCodes.h"

#include <array>
#include <utility>

namespace KeyCodes {
namespace {

// (evdev code, core key code), one row per physical key. Keys without a counterpart on the
// core's keyboard (Print, Scroll Lock, Pause, Henkan, ...) are absent.
constexpr std::pair<quint16, quint16> rows[] = {
    {1, 53},   // Escape
    {2, 18},   {3, 19},   {4, 20},   {5, 21},   {6, 23},   {7, 22},   {8, 26},   {9, 28},
    {10, 25},  {11, 29},  // 1 to 0
    {12, 27},  // -
    {13, 24},  // =
    {14, 51},  // Backspace: Delete
    {15, 48},  // Tab
    {16, 12},  {17, 13},  {18, 14},  {19, 15},  {20, 17},  {21, 16},  {22, 32},  {23, 34},
    {24, 31},  {25, 35},  // Q to P
    {26, 33},  // [
    {27, 30},  // ]
    {28, 36},  // Return
    {29, 59},  // left Control
    {30, 0},   {31, 1},   {32, 2},   {33, 3},   {34, 5},   {35, 4},   {36, 38},  {37, 40},
    {38, 37},  // A to L
    {39, 41},  // ;
    {40, 39},  // '
    {41, 50},  // `
    {42, 56},  // left Shift
    {43, 42},  // backslash
    {44, 6},   {45, 7},   {46, 8},   {47, 9},   {48, 11},  {49, 45},  {50, 46}, // Z to M
    {51, 43},  // ,
    {52, 47},  // .
    {53, 44},  // /
    {54, 60},  // right Shift
    {55, 67},  // keypad *
    {56, 58},  // left Alt: left Option
    {57, 49},  // Space
    {58, 57},  // Caps Lock
    {59, 122}, {60, 120}, {61, 99},  {62, 118}, {63, 96},  {64, 97},  {65, 98},  {66, 100},
    {67, 101}, {68, 109}, // F1 to F10
    {69, 71},  // Num Lock: keypad Clear
    {71, 89},  {72, 91},  {73, 92},  // keypad 7 8 9
    {74, 78},  // keypad -
    {75, 86},  {76, 87},  {77, 88},  // keypad 4 5 6
    {78, 69},  // keypad +
    {79, 83},  {80, 84},  {81, 85},  {82, 82}, // keypad 1 2 3 0
    {83, 65},  // keypad .
    {86, 10},  // the ISO key beside left Shift: section
    {87, 103}, // F11
    {88, 111}, // F12
    {89, 94},  // JIS underscore (Ro)
    {95, 95},  // JIS keypad comma
    {96, 76},  // keypad Enter
    {97, 62},  // right Control
    {98, 75},  // keypad /
    {100, 61}, // right Alt: right Option
    {102, 115}, // Home
    {103, 126}, // Up
    {104, 116}, // Page Up
    {105, 123}, // Left
    {106, 124}, // Right
    {107, 119}, // End
    {108, 125}, // Down
    {109, 121}, // Page Down
    {110, 114}, // Insert sits where Help is
    {111, 117}, // Delete: forward delete
    {113, 74},  // Mute
    {114, 73},  // Volume Down
    {115, 72},  // Volume Up
    {117, 81},  // keypad =
    {122, 104}, // Hangul / Kana
    {123, 102}, // Hanja / Eisu
    {124, 93},  // JIS Yen
    {125, 55},  // left Super: left Command
    {126, 54},  // right Super: right Command
    {127, 110}, // Menu
    {183, 105}, {184, 107}, {185, 113}, {186, 106}, {187, 64},  {188, 79},  {189, 80},
    {190, 90},  // F13 to F20
};

struct Tables {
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

qint64 modifierForKeysym(quint32 keysym)
{
    switch (keysym) {
    case 0xffe3: // Control_L
        return 1;
    case 0xffe4: // Control_R
        return 2;
    case 0xffe9: // Alt_L
        return 4;
    case 0xffea: // Alt_R
    case 0xfe03: // ISO_Level3_Shift (AltGr)
        return 8;
    case 0xffe1: // Shift_L
        return 16;
    case 0xffe2: // Shift_R
        return 32;
    case 0xffeb: // Super_L
        return 64;
    case 0xffec: // Super_R
        return 128;
    case 0x100811d0: // XF86Fn, on the few keyboards that report it
        return 256;
    default:
        return 0;
    }
}

} // namespace KeyCodes
