// The key sender's chords and its waiting for the keyboard, on a recording remote keyboard.
#include "platform/linux/PortalKeySender.h"

#include <gtest/gtest.h>

namespace {

class RecordingKeyboard : public RemoteKeyboard
{
public:
    explicit RecordingKeyboard(bool asks)
        : m_asks(asks)
    {}
    State state() const override { return m_state; }
    void request() override
    {
        ++requests;
        set(State::asking);
    }
    bool asksTheUser() const override { return m_asks; }
    void sendKeysym(quint32 keysym, bool pressed) override
    {
        if (m_state == State::granted)
            events.append({keysym, pressed});
    }
    void set(State state)
    {
        m_state = state;
        Q_EMIT stateChanged(state);
    }

    int requests = 0;
    QList<std::pair<quint32, bool>> events;

private:
    const bool m_asks;
    State m_state = State::idle;
};

using State = RemoteKeyboard::State;
constexpr quint32 controlL = 0xffe3, shiftL = 0xffe1, altL = 0xffe9;

} // namespace

TEST(PortalKeySenderChords, EachChordIsItsModifiersAroundTheKeyByKeysym)
{
    struct Case
    {
        quint16 keyCode;
        quint64 flags;
        QList<std::pair<quint32, bool>> events;
    };
    const Case cases[] = {
        {9, EventFlags::command, {{controlL, true}, {'v', true}, {'v', false}, {controlL, false}}},
        {114,
         EventFlags::shift,
         {{shiftL, true}, {0xff63, true}, {0xff63, false}, {shiftL, false}}},
        {36, 0, {{0xff0d, true}, {0xff0d, false}}},
        {51, 0, {{0xff08, true}, {0xff08, false}}}, // the core's Delete is BackSpace
        {6,
         EventFlags::control | EventFlags::option | EventFlags::shift,
         {{controlL, true},
          {altL, true},
          {shiftL, true},
          {'z', true},
          {'z', false},
          {shiftL, false},
          {altL, false},
          {controlL, false}}},
        {63, 0, {}}, // Fn: nothing this sender types
    };
    for (const Case& c : cases) {
        RecordingKeyboard keyboard(false);
        keyboard.set(State::granted);
        PortalKeySender sender(&keyboard);
        sender.sendKey(c.keyCode, c.flags);
        EXPECT_EQ(keyboard.events, c.events) << "key " << c.keyCode;
    }
}

// Plasma lends the keyboard without a question: the first chord asks for it and waits.
TEST(PortalKeySenderChords, AChordWaitsForAKeyboardLentWithoutAQuestion)
{
    RecordingKeyboard keyboard(false);
    PortalKeySender sender(&keyboard);
    sender.sendKey(9, EventFlags::command);
    EXPECT_EQ(keyboard.requests, 1);
    sender.sendKey(36, 0); // while asking: waits too, in order
    EXPECT_EQ(keyboard.requests, 1);
    EXPECT_TRUE(keyboard.events.isEmpty());
    keyboard.set(State::granted);
    ASSERT_EQ(keyboard.events.size(), 6);
    EXPECT_EQ(keyboard.events[1], std::make_pair(quint32('v'), true));
    EXPECT_EQ(keyboard.events[4], std::make_pair(quint32(0xff0d), true));

    // Refused: what waited is dropped, and a later grant types nothing of it.
    RecordingKeyboard refusing(false);
    PortalKeySender refused(&refusing);
    refused.sendKey(9, EventFlags::command);
    refusing.set(State::declined);
    refusing.set(State::granted);
    EXPECT_TRUE(refusing.events.isEmpty());
}

// GNOME asks the user: a chord sent before the answer would land wherever the focus is once
// the question closes, so it is dropped; the caller waits for the grant.
TEST(PortalKeySenderChords, AChordIsDroppedWhileTheUserIsAsked)
{
    RecordingKeyboard keyboard(true);
    keyboard.set(State::asking);
    PortalKeySender sender(&keyboard);
    sender.sendKey(9, EventFlags::command);
    keyboard.set(State::granted);
    EXPECT_TRUE(keyboard.events.isEmpty());
    EXPECT_EQ(keyboard.requests, 0);
}
