#pragma once
// Lowers the default output while the user dictates and puts it back afterwards, fading
// in six steps 25 ms apart. A volume the user changed meanwhile, or a switch to another
// output, is left alone. While a duck is pending it is also kept in the user defaults
// ("duckPendingRestore"), so a volume left lowered by a crash comes back at the next
// launch. Main thread only.
#include "platform/OutputVolume.h"

#include <QString>
#include <QTimer>

#include <optional>

class DefaultsStore;

class AudioDucker
{
public:
    static constexpr const char* pendingRestoreKey = "duckPendingRestore";
    static constexpr int fadeSteps = 6;
    static constexpr int fadeStepMs = 25;

    AudioDucker(OutputVolume& volume, DefaultsStore& store);

    // Lowers the default output to its volume × ratio. Does nothing while a duck is
    // pending, for a silent output, or when nothing would change.
    void duck(double ratio);
    // Puts back the volume from before the duck, faded or, with `immediate`, at once.
    // The pending duck is forgotten in every case.
    void restore(bool immediate);
    // Run once at launch: puts back a volume that a crash left lowered.
    void recoverIfNeeded();

private:
    struct State
    {
        QString device;               // the output's server name
        float original;               // its volume before the duck
        float ducked;                 // the volume it was lowered to
        std::optional<float> lastSet; // the last volume the duck's fade set
    };
    struct Fade
    {
        QString device;
        float from;
        float to;
        bool restoring;
        int step = 0;
        std::optional<float> lastSet;
    };

    void fade(const QString& device, float from, float to, bool restoring);
    void fadeStep();
    void setVolume(const QString& device, float volume, float upper);
    void cancelFade();

    OutputVolume& m_volume;
    DefaultsStore& m_store;
    std::optional<State> m_state;
    std::optional<Fade> m_fade;
    QTimer m_fadeTimer;
};
