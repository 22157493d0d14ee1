#include "platform/linux/PortalKeySender.h"

#include "core/common/Log.h"

namespace {

namespace Keysym {
constexpr quint32 shiftL = 0xffe1;
constexpr quint32 controlL = 0xffe3;
constexpr quint32 altL = 0xffe9;
} // namespace Keysym

struct KeyName
{
    quint16 keyCode; // core (by position on an ANSI keyboard)
    quint32 keysym;
};

// The letters by their place on a US keyboard, which is what the core's codes name, and the
// keys that type no character. Keysyms are layout-independent: the desktop finds the key.
constexpr KeyName keys[] = {
    {0, 'a'},      {1, 's'},     {2, 'd'},  {3, 'f'},  {4, 'h'},  {5, 'g'},     {6, 'z'},
    {7, 'x'},      {8, 'c'},     {9, 'v'},  {11, 'b'}, {12, 'q'}, {13, 'w'},    {14, 'e'},
    {15, 'r'},     {16, 'y'},    {17, 't'}, {31, 'o'}, {32, 'u'}, {34, 'i'},    {35, 'p'},
    {37, 'l'},     {38, 'j'},    {40, 'k'}, {45, 'n'}, {46, 'm'}, {36, 0xff0d}, // Return
    {48, 0xff09},                                                               // Tab
    {49, ' '},     {51, 0xff08}, // BackSpace (the core's Delete)
    {53, 0xff1b},                // Escape
    {76, 0xff8d},                // KP_Enter
    {114, 0xff63},               // Insert (the Help position)
    {115, 0xff50},               // Home
    {116, 0xff55},               // Prior
    {117, 0xffff},               // Delete (forward)
    {119, 0xff57},               // End
    {121, 0xff56},               // Next
    {123, 0xff51},               // Left
    {124, 0xff53},               // Right
    {125, 0xff54},               // Down
    {126, 0xff52},               // Up
};

} // namespace

PortalKeySender::PortalKeySender(RemoteKeyboard* keyboard, QObject* parent)
    : QObject(parent)
    , m_keyboard(keyboard)
{
    connect(keyboard, &RemoteKeyboard::stateChanged, this, [this](RemoteKeyboard::State state) {
        if (state == RemoteKeyboard::State::asking)
            return;
        const QList<Chord> waiting = std::exchange(m_waiting, {});
        if (state != RemoteKeyboard::State::granted)
            return;
        for (const Chord& chord : waiting) {
            if (!chord.expires.hasExpired())
                type(chord);
        }
    });
}

std::optional<quint32> PortalKeySender::keysymFor(quint16 keyCode)
{
    for (const KeyName& key : keys) {
        if (key.keyCode == keyCode)
            return key.keysym;
    }
    return std::nullopt;
}

void PortalKeySender::sendKey(quint16 keyCode, quint64 flags)
{
    const std::optional<quint32> keysym = keysymFor(keyCode);
    if (!keysym || !m_keyboard)
        return;
    const Chord chord{*keysym, flags, QDeadlineTimer(grantWaitMs)};
    switch (m_keyboard->state()) {
    case RemoteKeyboard::State::granted:
        return type(chord);
    case RemoteKeyboard::State::idle:
    case RemoteKeyboard::State::asking:
        if (m_keyboard->asksTheUser()) {
            qCInfo(logApp) << "a key was dropped: the remote keyboard is not granted yet";
            return;
        }
        m_waiting.append(chord);
        if (m_keyboard->state() == RemoteKeyboard::State::idle)
            m_keyboard->request();
        return;
    case RemoteKeyboard::State::declined:
    case RemoteKeyboard::State::unavailable:
        return;
    }
}

void PortalKeySender::type(const Chord& chord)
{
    // The modifiers by keysym as well: a layout that moved Control still has one. Keys the
    // user still holds cannot be seen here (the desktop merges our keyboard with theirs), so
    // the caller waits for the trigger's release before pasting.
    QList<quint32> modifiers;
    if (chord.flags & (EventFlags::command | EventFlags::control))
        modifiers.append(Keysym::controlL);
    if (chord.flags & EventFlags::option)
        modifiers.append(Keysym::altL);
    if (chord.flags & EventFlags::shift)
        modifiers.append(Keysym::shiftL);
    for (quint32 m : modifiers)
        m_keyboard->sendKeysym(m, true);
    m_keyboard->sendKeysym(chord.keysym, true);
    m_keyboard->sendKeysym(chord.keysym, false);
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
        m_keyboard->sendKeysym(*it, false);
}
