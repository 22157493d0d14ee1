#pragma once
// A remote keyboard played by the test: request() only records the ask; the test answers
// with answer(), as the desktop's question would.
#include "platform/RemoteKeyboard.h"

class FakeRemoteKeyboard : public RemoteKeyboard
{
public:
    State current = State::idle;
    bool asks = true;
    int requests = 0;
    QList<std::pair<quint32, bool>> keysyms;

    State state() const override { return current; }
    void request() override
    {
        ++requests;
        if (current != State::granted && current != State::asking)
            answer(State::asking);
    }
    bool asksTheUser() const override { return asks; }
    void sendKeysym(quint32 keysym, bool pressed) override
    {
        if (current == State::granted)
            keysyms.append({keysym, pressed});
    }
    void answer(State state)
    {
        current = state;
        Q_EMIT stateChanged(state);
    }
};
