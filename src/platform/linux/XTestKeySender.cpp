#include "platform/linux/XTestKeySender.h"

#include "core/common/Log.h"
#include "platform/KeyCodes.h"
#include "platform/SystemClock.h"

#include <QList>

#include <optional>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTestKeySender::XTestKeySender(std::shared_ptr<OwnKeyPosts> posts)
    : m_posts(std::move(posts))
{}

bool XTestKeySender::connect()
{
    if (m_display)
        return true;
    m_display = XKeyboard::open();
    if (!m_display)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display.get(), &event, &error, &major, &minor)) {
        qCWarning(logApp) << "the X server has no XTest extension; keys cannot be sent";
        m_display.reset();
        return false;
    }
    m_keymap = XKeyboard::keymap(m_display.get());
    return true;
}

void XTestKeySender::post(quint8 keyCode, bool press)
{
    if (m_posts)
        m_posts->expect(keyCode, press, systemUptime());
    XTestFakeKeyEvent(m_display.get(), keyCode, press ? True : False, CurrentTime);
}

namespace {

// Keys posted for what they type rather than where they sit: the paste chord's V is wherever
// the current layout (Dvorak, AZERTY...) has it, and Insert is not on every keyboard's
// Help position.
std::optional<KeySym> postedBySymbol(quint16 keyCode)
{
    switch (keyCode) {
    case 9:
        return XK_v;
    case 114:
        return XK_Insert;
    default:
        return std::nullopt;
    }
}

} // namespace

void XTestKeySender::sendKey(quint16 keyCode, quint64 flags)
{
    std::optional<quint8> key = KeyCodes::xFromMac(keyCode);
    if (!key || !connect())
        return;
    Display* d = m_display.get();
    // Nothing reads this connection's events but the keyboard mapping matters here.
    bool remapped = false;
    while (XPending(d) > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == MappingNotify) {
            XRefreshKeyboardMapping(&ev.xmapping);
            remapped = true;
        }
    }
    if (remapped)
        m_keymap = XKeyboard::keymap(d);
    if (const auto sym = postedBySymbol(keyCode)) {
        if (const KeyCode k = XKeysymToKeycode(d, *sym); k != 0)
            key = quint8(k);
    }

    // The chord's modifiers, by keysym so a remapped layout still gets its own keys.
    QList<quint8> chord;
    auto addModifier = [&](KeySym sym) {
        const KeyCode k = XKeysymToKeycode(d, sym);
        if (k != 0 && !chord.contains(quint8(k)))
            chord.append(quint8(k));
    };
    if (flags & (EventFlags::command | EventFlags::control))
        addModifier(XK_Control_L);
    if (flags & EventFlags::option)
        addModifier(XK_Alt_L);
    if (flags & EventFlags::shift)
        addModifier(XK_Shift_L);

    // Modifiers the user still holds (the trigger chord, typically) would turn Control+V
    // into Control+Alt+V: lift them for the chord and put them back after it.
    QList<quint8> held;
    const std::bitset<256> down = XKeyboard::keysDown(d);
    const std::bitset<256> physical = XKeyboard::keysDownPhysically(d);
    for (int k = 8; k < 256; ++k) {
        if (down.test(size_t(k)) && !KeyCodes::modifierForKeysym(m_keymap[size_t(k)]).isEmpty())
            held.append(quint8(k));
    }

    for (quint8 k : held)
        post(k, false);
    for (quint8 k : chord)
        post(k, true);
    post(*key, true);
    post(*key, false);
    for (auto it = chord.crbegin(); it != chord.crend(); ++it)
        post(*it, false);
    // A modifier held on a real keyboard goes back only while it is still held there: one
    // the user let go of meanwhile would stay stuck. A modifier that only XTest holds (another
    // tool's, a test's) has no physical state to ask and goes back as it was.
    XSync(d, False);
    const std::bitset<256> stillPhysical =
        physical.any() ? XKeyboard::keysDownPhysically(d) : std::bitset<256>();
    for (quint8 k : held) {
        if (physical.test(k) && !stillPhysical.test(k))
            continue;
        post(k, true);
    }
    XSync(d, False);
}
