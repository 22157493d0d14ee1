#pragma once
// Draws the recording pill of an OverlayModel: a capsule 48 points high whose width follows
// its content, either the recording layout (orb, fourteen level bars, optional clock and
// badge) or the message layout (icon and text). The view keeps no state of its own beyond
// playing the model's animations: all it draws comes from the model, the time and, for a
// still picture, the frozen date. The look is always the dark one.
#include "app/overlay/OverlayModel.h"
#include "app/overlay/OverlayMotion.h"
#include "app/overlay/PillRow.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class OverlayView : public QWidget
{
    Q_OBJECT
public:
    // frozenDate: none for the live overlay; set, the view draws one still picture of that
    // instant (the time of bars, orb and spinner, and the present moment of the clock).
    OverlayView(std::shared_ptr<OverlayModel> model, std::optional<QDateTime> frozenDate,
                QWidget* parent = nullptr);
    ~OverlayView() override;

    const std::shared_ptr<OverlayModel>& model() const { return m_model; }

    // The pill's outline in this widget as drawn now, without its glow.
    QRectF pillRect() const;

    // What the model's present state lays out, for tests and the window shape.
    struct Layout
    {
        double pillWidth = 0;
        bool messageLayout = false;
        QStringList messageLines; // the lines as drawn, the last one elided when cut short
        double messageWidth = 0;
        bool clock = false;
        bool badge = false;
    };
    Layout layout() const;

    static constexpr double pillHeight = 48;

Q_SIGNALS:
    void pillRectChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    using Tween = OverlayMotion::Tween;
    // What decides the layout and colours; a change of it under an animation is a transition.
    struct Look
    {
        OverlayPhase phase = OverlayPhase::recording;
        bool noticeOK = true;
        bool isCommand = false;
        std::optional<QString> message;
        std::optional<QString> badge;
        std::optional<QDateTime> timerStart;
        bool operator==(const Look&) const = default;
    };

    Look lookNow() const;
    PillRow rowOf(const Look& look, const QDateTime& date) const;
    void lookChanged();
    void animateScalar(Tween& tween, double target, const OverlayAnimation& animation);
    double now() const;
    QDateTime dateNow() const;
    bool paused() const;
    bool animating() const;
    void tick();
    void refresh();
    void scheduleTick();
    void paintPill(QPainter& painter);
    QRectF pillRectAt(double now, double width) const;

    std::shared_ptr<OverlayModel> m_model;
    std::optional<QDateTime> m_frozenDate;
    QElapsedTimer m_elapsed; // the time base of the tweens

    Tween m_appear;     // shown: 0 hidden (transparent, lowered), 1 shown
    Tween m_popScale;   // pop: 0 normal, 1 enlarged
    Tween m_shake;      // the shake counter as animated
    Tween m_levelShown; // the level as the bars and orb follow it
    Tween m_transition; // 0 to 1 from the previous look to the model's
    Look m_previous;
    Look m_committed;
    quint64 m_transitionSerial = 0;
    bool m_painted = false;

    QTimer m_frameTimer;
    QTimer m_clockTimer;
    QRectF m_lastPillRect;
};
