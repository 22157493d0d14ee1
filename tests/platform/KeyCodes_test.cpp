// The key table between X key codes and the core's key codes.
#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

TEST(KeyCodes, PhysicalKeysMapBothWays)
{
    struct Row
    {
        quint8 x;
        quint16 mac;
        const char* key;
    };
    // Each row is checked in both directions, so an entry that is right in only one of them is
    // caught. Code 0 is a real key on the Mac side, A, so a missing key has to be an empty
    // optional and not 0.
    const Row rows[] = {
        {38, 0, "A"},         {55, 9, "V"},          {52, 6, "Z"},          {9, 53, "Escape"},
        {36, 36, "Return"},   {22, 51, "Backspace"}, {119, 117, "Delete"},  {65, 49, "Space"},
        {67, 122, "F1"},      {96, 111, "F12"},      {191, 105, "F13"},     {113, 123, "Left"},
        {111, 126, "Up"},     {118, 114, "Insert"},  {37, 59, "Control_L"}, {105, 62, "Control_R"},
        {64, 58, "Alt_L"},    {108, 61, "Alt_R"},    {50, 56, "Shift_L"},   {62, 60, "Shift_R"},
        {133, 55, "Super_L"}, {134, 54, "Super_R"},  {49, 50, "grave"},     {94, 10, "ISO key"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(KeyCodes::macFromX(r.x), r.mac) << r.key;
        EXPECT_EQ(KeyCodes::xFromMac(r.mac), r.x) << r.key;
    }
}

TEST(KeyCodes, TableIsOneToOne)
{
    // The counter is wider than a key code: a quint8 would wrap from 255 to 0 and never end the
    // loop. If two X codes shared one Mac code, the way back could return only one of them and the
    // other would fail.
    for (quint32 x = 0; x < 256; ++x) {
        if (const auto mac = KeyCodes::macFromX(x)) {
            EXPECT_EQ(KeyCodes::xFromMac(*mac), x) << "X key code " << x;
        }
    }
}

TEST(KeyCodes, KeysOutsideTheTableHaveNoCode)
{
    EXPECT_EQ(KeyCodes::macFromX(0), std::nullopt);
    EXPECT_EQ(KeyCodes::macFromX(107), std::nullopt); // Print
    // Must not be cut to eight bits, which would turn 300 into 44.
    EXPECT_EQ(KeyCodes::macFromX(300), std::nullopt);
    EXPECT_EQ(KeyCodes::xFromMac(52), std::nullopt);
    EXPECT_EQ(KeyCodes::xFromMac(63), std::nullopt); // Fn has no X key code
    EXPECT_EQ(KeyCodes::xFromMac(0xffff), std::nullopt);
}

TEST(KeyCodes, ModifierKeysymsGiveSidedMembers)
{
    struct Row
    {
        quint32 keysym;
        qint64 member;
    };
    // Each member that is not 0 is a single bit, and 0 means no modifier. Two keysyms may share a
    // member, as 0xffea and 0xfe03 do with 8.
    const Row rows[] = {
        {0xffe3, 1},  {0xffe4, 2},  {0xffe9, 4},  {0xffea, 8},   {0xfe03, 8},
        {0xffe1, 16}, {0xffe2, 32}, {0xffeb, 64}, {0xffec, 128}, {0x100811d0, 256},
        {0x61, 0},    {0xffe5, 0}, // a letter and Caps_Lock are no modifiers
        {0xffe7, 0},               // Meta_L is not in the list
    };
    for (const Row& r : rows)
        EXPECT_EQ(KeyCodes::modifierForKeysym(r.keysym).rawValue, r.member) << std::hex << r.keysym;
}
