/*
 * Forwards each port call straight to the overlay, so users of the port need not know the widget;
 * only finish has something to translate.
 */
#pragma once
// The overlay pill behind the overlay port.
#include "app/dictation/OverlayPort.h"
#include "app/overlay/RecordingOverlay.h"

class RecordingOverlayAdapter : public OverlayPort
{
public:
    explicit RecordingOverlayAdapter(RecordingOverlay& overlay)
        : m_overlay(overlay)
    {}
    void show(bool timed, const QString& badge, bool command) override
    {
        m_overlay.show(timed, badge, command);
    }
    void setProcessing() override { m_overlay.setProcessing(); }
    void finish(Outcome outcome) override
    {
        // Whatever is not success ends as dismissed, so an outcome added to the port needs its own
        // case here.
        m_overlay.finish(outcome == Outcome::success ? RecordingOverlay::Outcome::success
                                                     : RecordingOverlay::Outcome::dismissed);
    }
    void showError(const QString& text) override { m_overlay.showError(text); }
    void showNotice(const QString& text, bool ok, double seconds) override
    {
        m_overlay.showNotice(text, ok, seconds);
    }
    void setLevel(float level) override { m_overlay.setLevel(level); }

private:
    // Not owned: the overlay must outlive this adapter.
    RecordingOverlay& m_overlay;
};
