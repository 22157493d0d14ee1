#pragma once
// The application's one capture of a shortcut from its own windows. The Shortcuts pane's and
// the History pane's captures both go through it, so only one runs at a time (a second is
// refused while the first runs) and both read the keys the same way. While a capture runs,
// every key event meant for one of the application's windows is taken from it (window
// shortcuts and button mnemonics included), and every shortcut of the application rests:
// the owner of the hotkeys watches `runningChanged`.
//
// Modifiers come from the modifier keys' own presses and releases, by their place on the
// keyboard and else by their keysym (KeyCodes), so the sides are known and AltGr, the right
// Alt key giving ISO_Level3_Shift, is the right Option whatever the layout; a modifier
// already held when the capture began is taken from Qt's state, its left side standing in.
// GUI thread only.
#include "core/shortcuts/ModifierKeys.h"

#include <QObject>

#include <functional>

class QKeyEvent;

class ShortcutCapture : public QObject
{
    Q_OBJECT
public:
    // What a capture is told: each press of a key that is not a modifier and has a place in
    // the key table, with the modifiers held (sided; Fn only from its own key); and, when the
    // last modifier key held is released, every modifier held since the capture began.
    struct Client
    {
        std::function<void(quint16 keyCode, ModifierKeys modifiers, bool isRepeat)> keyPressed;
        std::function<void(ModifierKeys peak)> modifiersReleased;
    };

    explicit ShortcutCapture(QObject* parent = nullptr);
    ~ShortcutCapture() override;

    // Starts the capture of `owner`; false, changing nothing, while a capture runs (the
    // owner's own included).
    bool begin(const void* owner, Client client);
    // Ends the capture of `owner`; nothing when it holds none.
    void end(const void* owner);
    bool running() const { return m_owner != nullptr; }
    bool heldBy(const void* owner) const { return owner && m_owner == owner; }

Q_SIGNALS:
    void runningChanged(bool running);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void read(const QKeyEvent& key);

    const void* m_owner = nullptr;
    Client m_client;
    ModifierKeys m_held; // the modifier keys down, from their own presses and releases
    ModifierKeys m_peak; // every modifier key held since the capture started
};
