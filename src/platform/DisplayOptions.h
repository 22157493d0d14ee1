#pragma once
// The desktop's display preferences that change how the overlay draws and moves, and whether
// the desktop can show a translucent window at all.
class DisplayOptions
{
public:
    struct Values
    {
        bool reduceMotion = false;
        bool reduceTransparency = false;
        bool increaseContrast = false;
        // A compositor blends translucent windows with what lies behind them. Without one the
        // transparent parts of a window show as black, so translucent surfaces must be opaque.
        bool translucentWindows = true;
        bool operator==(const Values&) const = default;
    };

    virtual ~DisplayOptions() = default;

    // The preferences as they stand now.
    virtual Values current() const = 0;
};

// Fixed answers, for the command-line renderer and for tests.
class FixedDisplayOptions : public DisplayOptions
{
public:
    explicit FixedDisplayOptions(Values values = {})
        : values(values)
    {}
    Values current() const override { return values; }

    Values values;
};
