// The helper CLI's keys in a Plasma Wayland session: by keysym through the remote-desktop
// keyboard, modifiers around the key, nothing while the keyboard is not lent.
#include "core/handoff/PlexoKeys.h"
#include "platform/linux/KWinHelperDesk.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace {

// A keyboard that records keysyms instead of sending them, so the tests can compare the exact
// order of presses and releases. A request moves it to asking at once and to the chosen answer 10
// ms later, through a timer. canSendKeys can therefore report that answer only if the event loop
// runs while it waits. The tests set current and answer to play a keyboard that is lent,
// unavailable or declined.
class RecordingKeyboard : public RemoteKeyboard
{
public:
    State current = State::idle;
    State answer = State::granted; // what a request turns into, a moment later
    int requests = 0;
    QList<std::pair<quint32, bool>> sent;

    State state() const override { return current; }
    void request() override
    {
        ++requests;
        current = State::asking;
        QTimer::singleShot(10, this, [this] {
            current = answer;
            Q_EMIT stateChanged(current);
        });
    }
    bool asksTheUser() const override { return false; }
    void sendKeysym(quint32 keysym, bool pressed) override { sent.append({keysym, pressed}); }
};

TEST(KWinHelperDesk, SendsEachBindingByKeysymWithItsModifiersAround)
{
    struct Case
    {
        const char* binding;
        // Keysym and whether it is pressed. Modifiers are released in the reverse order of their
        // presses: for cmd+shift+f5 Control goes down first and comes up last.
        QList<std::pair<quint32, bool>> expected;
    };
    const Case cases[] = {
        {"ctrl+b", {{XK_Control_L, true}, {XK_b, true}, {XK_b, false}, {XK_Control_L, false}}},
        // The command key is Control here, as on X11.
        {"cmd+shift+f5",
         {{XK_Control_L, true},
          {XK_Shift_L, true},
          {XK_F5, true},
          {XK_F5, false},
          {XK_Shift_L, false},
          {XK_Control_L, false}}},
        {"alt+[",
         {{XK_Alt_L, true}, {XK_bracketleft, true}, {XK_bracketleft, false}, {XK_Alt_L, false}}},
        {"enter", {{XK_Return, true}, {XK_Return, false}}},
        {"up", {{XK_Up, true}, {XK_Up, false}}},
        {"f12", {{XK_F12, true}, {XK_F12, false}}},
        {"`", {{XK_grave, true}, {XK_grave, false}}},
    };
    RecordingKeyboard keyboard;
    KWinHelperDesk desk(keyboard);
    // The keyboard starts idle, so this call makes the request that gets it granted for the whole
    // loop.
    ASSERT_TRUE(desk.canSendKeys());
    for (const Case& c : cases) {
        const auto stroke = PlexoKeys::parse(QString::fromLatin1(c.binding));
        ASSERT_TRUE(stroke) << c.binding;
        // Each binding is compared with its own events only.
        keyboard.sent.clear();
        desk.sendKey(*stroke);
        EXPECT_EQ(keyboard.sent, c.expected) << c.binding;
    }
}

// Goes through the helper's own lists of keys, so a key added there without a keysym fails here.
TEST(KWinHelperDesk, EveryKeyTheHelperNamesHasAKeysym)
{
    for (quint16 code : PlexoKeys::named())
        EXPECT_TRUE(KWinHelperDesk::keysymFor(code)) << code;
    for (quint16 code : PlexoKeys::chars())
        EXPECT_TRUE(KWinHelperDesk::keysymFor(code)) << code;
}

TEST(KWinHelperDesk, AsksForTheKeyboardAndSendsNothingWithout)
{
    RecordingKeyboard keyboard;
    keyboard.answer = RemoteKeyboard::State::unavailable;
    KWinHelperDesk desk(keyboard);
    EXPECT_FALSE(desk.canSendKeys());
    // One refusal costs one request; the desk does not keep asking.
    EXPECT_EQ(keyboard.requests, 1);
    desk.sendKey(KeyStroke::enter);
    EXPECT_TRUE(keyboard.sent.isEmpty());

    // Declined before: asked once more when keys are wanted again.
    keyboard.current = RemoteKeyboard::State::declined;
    keyboard.answer = RemoteKeyboard::State::granted;
    EXPECT_TRUE(desk.canSendKeys());
    EXPECT_EQ(keyboard.requests, 2);
    desk.sendKey(KeyStroke::enter);
    // Enter has no modifiers, so two events: its press and its release.
    EXPECT_EQ(keyboard.sent.size(), 2);
}

} // namespace
