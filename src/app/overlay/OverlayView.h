#pragma once
// Draws the recording pill of an OverlayModel: a capsule 48 points high whose width follows
// its content, either the recording layout (orb, fourteen level bars, optional clock and
// badge) or the message layout (icon and text). The view keeps no state of its own beyond
// playing the model's animations: all it draws comes from the model, the time and, for a
// still picture, the frozen date. The look is always the dark one.
#include "app/overlay/OverlayModel.h"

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

    const std::shared_ptr<OverlayModel>& model() const { return model_; }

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

    // The animation time of a date: its seconds since 1 January 2001 (UTC), modulo one hour.
    static double timeOf(const QDateTime& date);
    // Height fraction of bar `index` (0 to 13); the bar is fraction × 24 + 4 points high.
    static double amplitude(OverlayPhase phase, bool reduceMotion, double level, int index,
                            double t);
    static double orbScale(OverlayPhase phase, bool reduceMotion, double level, double t);

    static constexpr double pillHeight = 48;
    static constexpr double messageWrapWidth = 440;

Q_SIGNALS:
    void pillRectChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Tween
    {
        double from = 0;
        double to = 0;
        double start = 0;
        OverlayAnimation animation = OverlayAnimation::none();
        double value(double now) const;
        bool running(double now) const;
        void retarget(double now, double target, const OverlayAnimation& animation);
    };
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

    std::shared_ptr<OverlayModel> model_;
    std::optional<QDateTime> frozenDate;
    QElapsedTimer clock;

    Tween appear;     // shown: 0 hidden (transparent, lowered), 1 shown
    Tween popScale;   // pop: 0 normal, 1 enlarged
    Tween shake;      // the shake counter as animated
    Tween levelShown; // the level as the bars and orb follow it
    Tween transition; // 0 to 1 from `previous` to the model's look
    Look previous;
    Look committed;
    quint64 transitionSerial = 0;
    bool painted = false;

    QTimer frameTimer;
    QTimer clockTimer;
    QRectF lastPillRect;
};
