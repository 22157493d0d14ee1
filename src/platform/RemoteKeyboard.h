#pragma once
// A keyboard that the compositor lends to this process for typing into whatever window has
// the focus: the remote-desktop session of a Wayland desktop. Some desktops ask the user
// before lending it (a window of their own, once per session), so it is asked for only when
// first needed, and the answer comes later. GUI thread.
#include <QObject>

class RemoteKeyboard : public QObject
{
    Q_OBJECT
public:
    enum class State {
        idle,        // not asked for yet
        asking,      // asked; the desktop may be showing its question
        granted,     // keys can be sent
        declined,    // the user said no (or closed the question); asked again only by request()
        unavailable, // the session offers no such keyboard
    };
    Q_ENUM(State)

    using QObject::QObject;
    ~RemoteKeyboard() override = default;

    virtual State state() const = 0;
    // Asks for the keyboard unless it is granted or being asked for; `stateChanged` follows.
    virtual void request() = 0;
    // Whether the desktop shows a question of its own before it lends the keyboard.
    virtual bool asksTheUser() const = 0;
    // One press or release of an X keysym, into the focused window; ignored unless granted.
    virtual void sendKeysym(quint32 keysym, bool pressed) = 0;

Q_SIGNALS:
    void stateChanged(RemoteKeyboard::State state);
};
