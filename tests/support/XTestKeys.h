#pragma once
// Presses exact X key codes and mouse buttons through XTest, over a connection of its own,
// as a user at the keyboard would (other tools add modifiers of their own to some keys).
#include <QtGlobal>

typedef struct _XDisplay Display;

class XTestKeys
{
public:
    XTestKeys();
    ~XTestKeys();
    bool isOpen() const { return m_display != nullptr; }

    void press(quint8 keyCode);
    void release(quint8 keyCode);
    void tap(quint8 keyCode);
    void click(unsigned button);
    // Moves the pointer to a point of the root window (the screen's coordinates).
    void moveTo(int x, int y);
    // The first key code that carries a keysym in the current layout.
    quint8 keyCodeOf(unsigned long keysym);
    // Makes `keyCode` produce `keysym` (a layout change, as xmodmap makes it).
    void remap(quint8 keyCode, unsigned long keysym);
    Display* raw() const { return m_display; }

private:
    void sync();
    Display* m_display = nullptr;
};
