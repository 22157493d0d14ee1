// services: x11
// XTest key presses reach the focused window as exactly the chord asked for.
#include "platform/linux/XTestKeySender.h"

#include "TestEnv.h"
#include "TextFieldPeer.h"
#include "XTestKeys.h"

#include <QProcess>
#include <QStandardPaths>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

bool isDown(XTestKeys& keys, quint8 code)
{
    char bits[32] = {};
    XQueryKeymap(keys.raw(), bits);
    return (bits[code / 8] >> (code % 8)) & 1;
}

struct Sender : ::testing::Test
{
    TextFieldPeer peer;
    XTestKeys keys;
    XTestKeySender sender{std::make_shared<OwnKeyPosts>()};
    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        ASSERT_TRUE(peer.start());
    }
};

} // namespace

TEST_F(Sender, CommandVPastesAsControlVAndReturnTypesANewLine)
{
    ASSERT_TRUE(peer.copy("pasted", false));
    ASSERT_TRUE(peer.focus("text"));
    sender.sendKey(0, 0); // A
    sender.sendKey(9, EventFlags::command);
    sender.sendKey(36, 0); // Return
    sender.sendKey(9, EventFlags::command);
    EXPECT_TRUE(peer.waitForText("text", "apasted\npasted")) << peer.text("text").toStdString();
}

TEST_F(Sender, ModifiersTheUserHoldsAreLiftedForTheChordAndPutBack)
{
    ASSERT_TRUE(peer.copy("pasted", false));
    ASSERT_TRUE(peer.focus("line"));
    const quint8 alt = keys.keyCodeOf(XK_Alt_L);
    const quint8 shift = keys.keyCodeOf(XK_Shift_R);
    keys.press(alt);
    keys.press(shift);
    sender.sendKey(9, EventFlags::command); // Control+Alt+Shift+V would paste nothing
    EXPECT_TRUE(peer.waitForText("line", "pasted")) << peer.text("line").toStdString();
    EXPECT_TRUE(isDown(keys, alt));
    EXPECT_TRUE(isDown(keys, shift));
    keys.release(shift);
    keys.release(alt);
}

TEST_F(Sender, ShiftInsertArrivesAsThePasteKey)
{
    ASSERT_TRUE(peer.copy("from the clipboard", false));
    ASSERT_TRUE(peer.copy("from the selection", false, "selection"));
    ASSERT_TRUE(peer.focus("line"));
    sender.sendKey(114, EventFlags::shift); // Insert sits where Help is
    EXPECT_TRUE(peer.waitForText("line", "from the clipboard"))
        << "Qt pastes the clipboard on Shift+Insert: " << peer.text("line").toStdString();
}

TEST_F(Sender, ThePasteChordFindsVInTheCurrentLayout)
{
    const QString setxkbmap = QStandardPaths::findExecutable(QStringLiteral("setxkbmap"));
    if (setxkbmap.isEmpty())
        GTEST_SKIP() << "setxkbmap is not installed";
    const auto layout = [&](const char* name) {
        return QProcess::execute(setxkbmap, {QString::fromLatin1(name)}) == 0;
    };
    // The sender's connection is open before the change, so it has to follow the new map.
    ASSERT_TRUE(peer.focus("line"));
    sender.sendKey(123, 0); // Left: a key whose place the layouts share
    ASSERT_TRUE(layout("dvorak"));
    // Dvorak has K where QWERTY has V: Control+K would cut the line instead of pasting.
    ASSERT_NE(keys.keyCodeOf(XK_v), 55);
    ASSERT_TRUE(peer.copy("pasted", false));
    ASSERT_TRUE(peer.focus("line"));
    testenv::pumpFor(50); // the layout change reaches every client
    sender.sendKey(9, EventFlags::command);
    const bool pasted = peer.waitForText("line", "pasted");
    ASSERT_TRUE(layout("us"));
    EXPECT_TRUE(pasted) << peer.text("line").toStdString();
}
