#pragma once
// The recording overlay: a floating pill at the bottom centre of the screen under the mouse
// pointer that shows a recording (level bars, orb, clock, badge), its processing, its end,
// and short notices and errors. It never takes the keyboard focus and lets clicks through.
//
// Every call replaces what the pill shows; nothing is queued. Delayed hide steps are never
// cancelled: each carries the generation it was scheduled in and does nothing once a newer
// presentation or message owns the panel. All calls are made on the main thread.
#include "app/overlay/OverlayModel.h"
#include "app/overlay/X11OverlayWindowPolicy.h"
#include "core/settings/Settings.h"
#include "platform/DisplayOptions.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class OverlayPanel;

class RecordingOverlay : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        success,   // the recording's text was inserted: a short pop
        dismissed, // the recording ended any other way: a quick fade
    };

    // The preferences the overlay reads at each presentation: the user's settings unless a
    // caller (a test) gives others.
    struct Preferences
    {
        // a recording pill at all
        std::function<bool()> showOverlay = [] { return Settings::showOverlay.get(); };
        std::function<double()> maxToggleSeconds = [] { return Settings::maxToggleSeconds.get(); };
    };

    RecordingOverlay(Clock& clock, const DisplayOptions& display, Preferences preferences,
                     QObject* parent = nullptr);
    // With the user's settings.
    RecordingOverlay(Clock& clock, const DisplayOptions& display, QObject* parent = nullptr);
    ~RecordingOverlay() override;

    // A fresh recording pill, only when the overlay preference is on. timed: a toggle
    // recording, which shows its elapsed clock.
    void show(bool timed, const std::optional<QString>& badge, bool command);
    // A recording pill turns to its processing look; anything else stays.
    void setProcessing();
    // The input level (0 to 1) of a recording pill; dropped otherwise.
    void setLevel(float level);
    // Shown whatever the overlay preference says, for `duration` seconds. A recording or
    // processing pill is taken over; any other pill is replaced by a fresh one.
    void showNotice(const QString& text, bool ok, double duration);
    // Shown whatever the overlay preference says, with a shake, for as long as the text
    // takes to read.
    void showError(const QString& text);
    // Ends a recording or processing pill; a notice or error that took over stays its time.
    void finish(Outcome outcome);

    // How the pill's window keeps out of the way; null (and the start) is the X11 one. Not
    // owned; it outlives this overlay. Set before the first pill.
    void setWindowPolicy(OverlayWindowPolicy* policy);

    OverlayPanel* panel() const { return m_panel.get(); }
    // The model of the pill on screen; null when no pill is up.
    const std::shared_ptr<OverlayModel>& model() const { return m_model; }
    qint64 generation() const { return m_generation; }

    static constexpr int panelWidth = 560;
    static constexpr int panelHeight = 80;
    static constexpr double bottomOffset = 44;

    // A screen in the window system's coordinates (origin top left, y downwards).
    struct ScreenArea
    {
        QRect geometry;
        QRect available; // without panels and docks
        bool operator==(const ScreenArea&) const = default;
    };
    // The panel's frame on the screen that holds the pointer, else on the first screen, else
    // on the primary one; with no screen at all, computed in an empty area at the origin.
    static QRect frameForMouseScreen(QPoint mouse, const QList<ScreenArea>& screens,
                                     const std::optional<ScreenArea>& primary);

private:
    std::shared_ptr<OverlayModel> present();
    QRect frameForMouseScreen() const;
    // The panel's frame for a pointer at that point, on the application's screens.
    static QRect frameForPointer(QPoint pointer);
    OverlayAnimation appearance(const OverlayModel& model) const;
    void takeOver();
    void showMessage(OverlayPhase phase, const QString& text);
    void fadeAfter(double seconds, double fadeLength);
    void hideAfter(double seconds, qint64 generation);

    Clock& m_clock;
    const DisplayOptions& m_display;
    Preferences m_preferences;

    X11OverlayWindowPolicy m_x11Policy;
    OverlayWindowPolicy* m_policy = &m_x11Policy;
    std::unique_ptr<OverlayPanel> m_panel;
    std::shared_ptr<OverlayModel> m_model;
    qint64 m_generation = 0;
};
