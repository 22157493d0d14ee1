/*
 * Passes each ducking call straight to an AudioDucker held by reference, which therefore has to
 * outlive the adapter; no state is kept here.
 */
#pragma once
// The output ducker behind the flow's ducking port.
#include "app/dictation/AudioDucker.h"
#include "app/dictation/DuckingPort.h"

class AudioDuckerAdapter : public DuckingPort
{
public:
    explicit AudioDuckerAdapter(AudioDucker& ducker)
        : m_ducker(ducker)
    {}
    void duck(double ratio) override { m_ducker.duck(ratio); }
    void restore(bool immediate) override { m_ducker.restore(immediate); }
    void recoverIfNeeded() override { m_ducker.recoverIfNeeded(); }

private:
    AudioDucker& m_ducker;
};
