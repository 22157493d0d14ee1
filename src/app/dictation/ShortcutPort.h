#pragma once
// The shortcut engine as the dictation flow drives it. GUI thread.
class ShortcutPort
{
public:
    virtual ~ShortcutPort() = default;

    // Forgets the shortcut held or toggled, so its release or next press starts nothing.
    virtual void reset() = 0;
    // The toggle limit's tick, with the current uptime.
    virtual void tick() = 0;
};
