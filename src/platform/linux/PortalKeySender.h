#pragma once
// The key sender of a Wayland session: chords typed through the desktop's remote keyboard,
// by keysym, so the paste chord's V is wherever the current layout (Dvorak, AZERTY...) has
// it. GUI thread.
#include "platform/KeySender.h"
#include "platform/RemoteKeyboard.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

class PortalKeySender : public QObject, public KeySender
{
public:
    // How long a chord may wait for a keyboard that is lent without a question.
    static constexpr int grantWaitMs = 5000;

    explicit PortalKeySender(RemoteKeyboard* keyboard, QObject* parent = nullptr);

    // Sent at once while the keyboard is granted. Where the desktop lends it without asking
    // (Plasma), a chord sent before the first grant waits for it (at most `grantWaitMs`);
    // where it asks the user (GNOME), the caller waits for the grant itself and a chord sent
    // before it is dropped, so it never lands wherever the focus is once the user answers.
    void sendKey(quint16 keyCode, quint64 flags) override;

    // The keysym a core key code is sent as; none for a key this sender does not type.
    static std::optional<quint32> keysymFor(quint16 keyCode);

private:
    struct Chord
    {
        quint32 keysym;
        quint64 flags;
        QDeadlineTimer expires;
    };
    void type(const Chord& chord);

    QPointer<RemoteKeyboard> m_keyboard;
    QList<Chord> m_waiting;
};
