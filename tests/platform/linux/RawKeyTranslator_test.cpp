// Raw X events to key-monitor events: modifier tracking, repeats, our own posts.
#include "platform/linux/RawKeyTranslator.h"

#include <gtest/gtest.h>

namespace {

using Raw = RawKeyTranslator::Raw;
using Kind = KeyMonitor::Event::Kind;

constexpr int xtest = 5;    // the XTest keyboard's device id
constexpr int keyboard = 3; // a real keyboard

std::array<quint32, 256> usKeymap()
{
    std::array<quint32, 256> m{};
    m[37] = 0xffe3;  // Control_L
    m[105] = 0xffe4; // Control_R
    m[50] = 0xffe1;  // Shift_L
    m[64] = 0xffe9;  // Alt_L
    m[108] = 0xfe03; // ISO_Level3_Shift
    m[66] = 0xffe5;  // Caps_Lock
    m[38] = 0x61;    // a
    m[55] = 0x76;    // v
    return m;
}

struct Translator : ::testing::Test
{
    std::shared_ptr<OwnKeyPosts> posts = std::make_shared<OwnKeyPosts>();
    RawKeyTranslator t{posts};
    void SetUp() override
    {
        t.setKeymap(usKeymap());
        t.setXTestKeyboards({xtest});
    }
    std::optional<KeyMonitor::Event> key(bool press, quint32 code, int source = keyboard,
                                         double now = 1.0)
    {
        return t.translate(press ? Raw::keyPress : Raw::keyRelease, code, source, now);
    }
};

} // namespace

TEST_F(Translator, ModifierKeysReportTheSetOfModifiersDown)
{
    EXPECT_EQ(key(true, 37), (KeyMonitor::Event{Kind::modifiers, 0, false, ModifierKeys(1), 1.0}));
    EXPECT_EQ(key(true, 108)->modifiers.rawValue, 1 | 8); // AltGr is the right Option
    EXPECT_EQ(key(true, 50)->modifiers.rawValue, 1 | 8 | 16);
    EXPECT_EQ(key(false, 37)->modifiers.rawValue, 8 | 16);
    EXPECT_EQ(key(false, 108)->modifiers.rawValue, 16);
    EXPECT_EQ(key(false, 50)->modifiers.rawValue, 0);
    EXPECT_EQ(key(false, 50)->modifiers.rawValue, 0); // a stray release changes nothing
}

TEST_F(Translator, TwoKeysForOneModifierKeepItDownUntilBothAreUp)
{
    auto m = usKeymap();
    m[66] = 0xffe3; // Caps Lock made a second left Control
    t.setKeymap(m);
    key(true, 37);
    key(true, 66);
    EXPECT_EQ(key(false, 37)->modifiers.rawValue, 1);
    EXPECT_EQ(key(false, 66)->modifiers.rawValue, 0);
}

TEST_F(Translator, KeysCarryTheCoreKeyCodeAndRepeatsAreMarked)
{
    key(true, 37);
    EXPECT_EQ(key(true, 55), (KeyMonitor::Event{Kind::keyDown, 9, false, ModifierKeys(1), 1.0}));
    EXPECT_EQ(key(true, 55), (KeyMonitor::Event{Kind::keyDown, 9, true, ModifierKeys(1), 1.0}));
    EXPECT_EQ(key(false, 55), (KeyMonitor::Event{Kind::keyUp, 9, false, ModifierKeys(1), 1.0}));
    EXPECT_EQ(key(true, 55)->isRepeat, false);
    // A held modifier repeating is no change at all.
    EXPECT_EQ(key(true, 37), std::nullopt);
    // A key outside the table is still a key.
    EXPECT_EQ(key(true, 107)->keyCode, KeyMonitor::unmappedKey);
}

TEST_F(Translator, OnlyTheLeftButtonIsReported)
{
    EXPECT_EQ(t.translate(Raw::buttonPress, 1, 2, 4.0)->kind, Kind::leftMouseDown);
    for (quint32 button : {2u, 3u, 4u, 5u})
        EXPECT_EQ(t.translate(Raw::buttonPress, button, 2, 4.0), std::nullopt) << button;
}

TEST_F(Translator, OwnPostsAreDroppedOthersOnTheSameDeviceAreKept)
{
    posts->expect(37, true, 1.0);
    posts->expect(55, true, 1.0);
    posts->expect(55, false, 1.0);
    posts->expect(37, false, 1.0);
    // Another client's XTest key in the middle of our chord is seen.
    EXPECT_EQ(key(true, 38, xtest)->keyCode, 0);
    EXPECT_EQ(key(true, 37, xtest), std::nullopt);
    EXPECT_EQ(key(true, 55, xtest), std::nullopt);
    // The same key from a real keyboard is the user's, even while ours is in flight.
    EXPECT_EQ(key(false, 55, keyboard)->kind, Kind::keyUp);
    EXPECT_EQ(key(false, 55, xtest), std::nullopt);
    EXPECT_EQ(key(false, 37, xtest), std::nullopt);
    EXPECT_FALSE(posts->inFlight(1.0));
    // Our posts never touched the tracked state.
    EXPECT_EQ(t.modifiers().rawValue, 0);
    EXPECT_EQ(key(true, 55, xtest)->kind, Kind::keyDown);
}

TEST_F(Translator, APostThatNeverCameBackIsForgotten)
{
    posts->expect(50, false, 1.0); // the server dropped this one
    posts->expect(55, true, 1.0);
    EXPECT_EQ(key(true, 55, xtest, 1.01), std::nullopt); // a lost post does not block later ones
    EXPECT_TRUE(posts->inFlight(1.5));
    EXPECT_FALSE(posts->inFlight(1.0 + OwnKeyPosts::lifetimeSeconds + 0.1));
    EXPECT_EQ(key(false, 50, xtest, 4.0)->kind, Kind::modifiers);
}

TEST_F(Translator, AMappingChangeRereadsTheModifiersDown)
{
    key(true, 38); // "a" held
    EXPECT_EQ(t.modifiers().rawValue, 0);
    auto m = usKeymap();
    m[38] = 0xffeb; // now Super_L
    t.setKeymap(m);
    EXPECT_EQ(t.modifiers().rawValue, 64);
    EXPECT_EQ(key(false, 38)->kind, Kind::modifiers);
    EXPECT_EQ(t.modifiers().rawValue, 0);
}

TEST_F(Translator, KeysDownAtStartCount)
{
    std::bitset<256> down;
    down.set(50);
    t.setKeysDown(down);
    EXPECT_EQ(t.modifiers().rawValue, 16);
    EXPECT_EQ(key(false, 50)->modifiers.rawValue, 0);
}
