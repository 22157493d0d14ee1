/*
 * Plays the model's changes as tweens and paints the pill from their values. Model signals
 * retarget a tween through animateScalar() or start a cross-fade in lookChanged(); both then call
 * scheduleTick(), which picks the frame timer, the once-a-second clock timer or none. Each tick
 * asks for a repaint, and the painting reads the model again, so the model's present state is
 * always the target and only the previous look is stored. Tweens run on the elapsed timer, while
 * the steady motion and the clock follow the date. With a frozen date both stand still and no
 * timer runs.
 */
#include "app/overlay/OverlayView.h"

#include "app/overlay/LevelBars.h"
#include "app/overlay/OrbImages.h"
#include "app/overlay/OverlayPalette.h"
#include "app/overlay/OverlayText.h"
#include "app/overlay/PillSurface.h"
#include "app/overlay/PixelGrid.h"
#include "app/overlay/RecordingOverlay.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using OverlayMotion::lerp;

OverlayView::OverlayView(std::shared_ptr<OverlayModel> model, std::optional<QDateTime> frozenDate,
                         QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_frozenDate(std::move(frozenDate))
{
    // Must run before anything calls now(), which reads this timer for each tween.
    m_elapsed.start();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    resize(RecordingOverlay::panelWidth, RecordingOverlay::panelHeight);

    // The tweens take the model's present state as their target directly, so a view made for a
    // model already in use does not replay earlier changes.
    m_appear.to = m_model->shown() ? 1 : 0;
    m_popScale.to = m_model->pop() ? 1 : 0;
    m_shake.to = m_model->shakes();
    m_levelShown.to = m_model->level();
    m_transition.to = 1;
    m_committed = lookNow();

    const OverlayModel* m = m_model.get();
    connect(m, &OverlayModel::shownChanged, this,
            [this] { animateScalar(m_appear, m_model->shown() ? 1 : 0, m_model->transaction()); });
    connect(m, &OverlayModel::popChanged, this,
            [this] { animateScalar(m_popScale, m_model->pop() ? 1 : 0, m_model->transaction()); });
    connect(m, &OverlayModel::shakesChanged, this,
            [this] { animateScalar(m_shake, m_model->shakes(), m_model->transaction()); });
    // The bars and the orb smooth the level themselves, whatever the change came with.
    connect(m, &OverlayModel::levelChanged, this, [this] {
        animateScalar(m_levelShown, m_model->level(), OverlayAnimation::easeOut(0.08));
    });
    // Phase and message are the only parts of the look that signal here. The badge, the command
    // flag, noticeOK and the timer's start are read along with them, or at the next repaint.
    connect(m, &OverlayModel::phaseChanged, this, &OverlayView::lookChanged);
    connect(m, &OverlayModel::messageChanged, this, &OverlayView::lookChanged);

    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_frameTimer.setInterval(16);
    connect(&m_frameTimer, &QTimer::timeout, this, &OverlayView::tick);
    // Single shot, because each wait is measured anew from the recording's start and so small
    // delays do not add up.
    m_clockTimer.setSingleShot(true);
    m_clockTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_clockTimer, &QTimer::timeout, this, &OverlayView::tick);
    scheduleTick();
}

OverlayView::~OverlayView() = default;

double OverlayView::now() const
{
    // Seconds since the view was made. A frozen view stays at 0, so no tween can advance in it.
    return m_frozenDate ? 0 : m_elapsed.nsecsElapsed() / 1e9;
}

QDateTime OverlayView::dateNow() const
{
    return m_frozenDate ? *m_frozenDate : QDateTime::currentDateTimeUtc();
}

OverlayView::Look OverlayView::lookNow() const
{
    return {m_model->phase(),   m_model->noticeOK, m_model->isCommand,
            m_model->message(), m_model->badge,    m_model->timerStart};
}

void OverlayView::animateScalar(Tween& tween, double target, const OverlayAnimation& animation)
{
    // Before the first drawing there is nothing on screen to animate from, except the
    // appearance itself, which starts from the hidden pill.
    const bool animate =
        !m_frozenDate && animation.animated() && (m_painted || &tween == &m_appear);
    tween.retarget(now(), target, animate ? animation : OverlayAnimation::none());
    // With both ends at the target the value is right at once, whatever the tween was doing
    // before.
    if (!animate)
        tween.from = target;
    // The present look becomes the base for lookChanged(), so only what changes after this point
    // counts there as a difference.
    m_committed = lookNow();
    scheduleTick();
    if (!m_frameTimer.isActive()) // otherwise the next frame shows it
        refresh();
}

// Phase and message decide the layout. Changed under an animation, the old layout fades out
// while the new one fades in and the capsule's width follows; the changes of one
// transaction make one transition.
void OverlayView::lookChanged()
{
    const Look next = lookNow();
    const OverlayAnimation& animation = m_model->transaction();
    const double t = now();
    // When phase and message change together, the second signal may find the look already
    // committed and then starts nothing.
    if (next != m_committed) {
        if (m_painted && !m_frozenDate && animation.animated()) {
            // A further change within the running transaction leaves m_previous and the start time
            // alone, so the fade still begins at the look seen before the transaction. The new
            // target needs no storing, as the painting reads it from the model.
            if (!(m_transition.running(t) && m_transitionSerial == m_model->transactionSerial())) {
                // A new transaction in the middle of a fade starts from the last committed look,
                // not from the mixture then on screen.
                m_previous = m_committed;
                m_transition = Tween{0, 1, t, animation};
                m_transitionSerial = m_model->transactionSerial();
            }
        } else {
            // Starts and ends at 1, which shows the new look at once and leaves m_previous unused.
            m_transition = Tween{1, 1, t, OverlayAnimation::none()};
        }
        m_committed = next;
    }
    scheduleTick();
    refresh();
}

// Tells whether the steady motion of bars, orb and spinner rests; running tweens are the matter of
// animating(), and scheduleTick() needs both answers.
bool OverlayView::paused() const
{
    const OverlayPhase phase = m_model->phase();
    return m_frozenDate || m_model->reduceMotion ||
           (phase != OverlayPhase::recording && phase != OverlayPhase::processing);
}

bool OverlayView::animating() const
{
    const double t = now();
    return m_appear.running(t) || m_popScale.running(t) || m_shake.running(t) ||
           m_levelShown.running(t) || m_transition.running(t);
}

// Every display frame while something moves; with motion at rest only the clock ticks, once
// a second counted from the recording's start.
void OverlayView::scheduleTick()
{
    if (m_frozenDate)
        return;
    if (!paused() || animating()) {
        // Fades, springs and shakes get every frame; the steady motion of bars, orb and
        // spinner (and the levels, which come 30 times a second) gets every other one, which
        // looks the same and costs half.
        const double t = now();
        // The level tween is left out on purpose: it restarts with each new level and would
        // otherwise hold the faster rate through a whole recording.
        const bool moving = m_appear.running(t) || m_popScale.running(t) || m_shake.running(t) ||
                            m_transition.running(t);
        const int interval = moving ? 16 : 33;
        // Setting the interval of a running timer restarts its wait, so it is touched only on a
        // real change. For the same reason an active timer is not started again below, or frequent
        // level changes would keep putting off the next frame.
        if (m_frameTimer.interval() != interval)
            m_frameTimer.setInterval(interval);
        if (!m_frameTimer.isActive())
            m_frameTimer.start();
        return;
    }
    m_frameTimer.stop();
    if (m_model->phase() == OverlayPhase::recording && m_model->timerStart) {
        const qint64 ms = m_model->timerStart->msecsTo(dateNow());
        // Milliseconds to the next full second: 2300 gives 700, and exactly 3000 gives 1000. The
        // double remainder covers a start in the future, where -200 becomes 800 and leaves 200.
        const qint64 next = 1000 - ((ms % 1000) + 1000) % 1000;
        // One millisecond more, so the timer aims just past the full second, when the label has
        // changed.
        m_clockTimer.start(static_cast<int>(next) + 1);
    } else {
        m_clockTimer.stop();
    }
}

void OverlayView::tick()
{
    // Asked for even on the tick that finds all tweens finished, so the resting state is painted
    // before the timer stops.
    refresh();
    scheduleTick();
}

// Only the pill and its glow are drawn again, where they were and where they are now.
void OverlayView::refresh()
{
    const QRectF r = pillRect();
    const double reach = PillSurface::glowReach + 2;
    // The union with the last rectangle erases the pill where it has moved or shrunk. The result
    // is rounded outwards, so partly covered pixels at the edge are included.
    update((r | m_lastPillRect).adjusted(-reach, -reach, reach, reach).toAlignedRect());
    if (r != m_lastPillRect) {
        // Stored before the signal goes out, and the signal is sent only for a real change of the
        // outline.
        m_lastPillRect = r;
        Q_EMIT pillRectChanged();
    }
}

// Describes the model's present state as if every transition had ended, so in the middle of a fade
// its width can differ from pillRect().
OverlayView::Layout OverlayView::layout() const
{
    const PillRow row = rowOf(lookNow(), dateNow());
    Layout out;
    out.pillWidth = row.width + 2 * PillRow::padding;
    out.messageLayout = row.message;
    out.messageLines = row.text.lines;
    out.messageWidth = row.text.width;
    out.clock = row.find(PillRow::Item::clock) != nullptr;
    out.badge = row.find(PillRow::Item::badge) != nullptr;
    return out;
}

QRectF OverlayView::pillRectAt(double t, double width) const
{
    const double offset = OverlayMotion::sink(m_appear.value(t), m_model->reduceMotion);
    const double scale = OverlayMotion::popScale(m_popScale.value(t));
    const double shift = OverlayMotion::shakeShift(m_shake.value(t));
    // The shake moves the pill sideways and the appearance moves it vertically; both shift the
    // centre, so the pop below scales about the moved pill. A width of 200 at scale 1.1 gives 220
    // × 52.8.
    const QPointF centre(this->width() / 2.0 + shift, height() / 2.0 + offset);
    return QRectF(centre.x() - width * scale / 2, centre.y() - pillHeight * scale / 2,
                  width * scale, pillHeight * scale);
}

PillRow OverlayView::rowOf(const Look& look, const QDateTime& date) const
{
    return PillRow::of(look.phase, look.message, look.badge, look.isCommand, look.timerStart,
                       m_model->maxDuration, date);
}

QRectF OverlayView::pillRect() const
{
    const double t = now();
    const QDateTime date = dateNow();
    const Look to = lookNow();
    const auto widthOf = [&](const Look& look) {
        return rowOf(look, date).width + 2 * PillRow::padding;
    };
    // A springing animation may pass its target; clamped, neither the width nor the colours are
    // carried beyond the new look.
    const double f = std::clamp(m_transition.value(t), 0.0, 1.0);
    // From 200 to 300 at 0.25 the width is 225. paintPill() blends in the same way, so the
    // reported outline and the painted one agree.
    const double w = f < 1 ? lerp(widthOf(m_previous), widthOf(to), f) : widthOf(to);
    return pillRectAt(t, w);
}

void OverlayView::paintEvent(QPaintEvent*)
{
    // Set even if the pill is still transparent; from here on changes are animated instead of
    // applied at once.
    m_painted = true;
    QPainter painter(this);
    const double opacity = std::clamp(m_appear.value(now()), 0.0, 1.0);
    if (opacity <= 0)
        return;
    if (opacity >= 1) {
        paintPill(painter);
        return;
    }
    // Fading, the pill is one layer: its parts must not show through each other.
    const qreal dpr = devicePixelRatioF();
    // Sized in device pixels to stay sharp: a 560 × 80 widget at ratio 2 gets 1120 × 160. The
    // ratio set next lets paintPill() go on drawing in points.
    QImage layer(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before the layer is drawn; an image should not be read
        // while a painter is still active on it.
        QPainter lp(&layer);
        paintPill(lp);
    }
    painter.setOpacity(opacity);
    PixelGrid::inBands(painter, QRectF(rect()), [&] { painter.drawImage(QPointF(0, 0), layer); });
}

void OverlayView::paintPill(QPainter& p)
{
    using Item = PillRow::Item;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Time and date are read once, so all parts of one frame show the same moment.
    const double now = this->now();
    const QDateTime date = dateNow();
    const double t = OverlayMotion::timeOf(date);
    const bool reduceMotion = m_model->reduceMotion;
    const double level = m_levelShown.value(now);

    const Look to = lookNow();
    const double f = std::clamp(m_transition.value(now), 0.0, 1.0);
    // Without a transition both looks are the same, and each blend below then returns the plain
    // value.
    const Look from = f < 1 ? m_previous : to;
    const PillRow rowTo = rowOf(to, date);
    const PillRow rowFrom = f < 1 ? rowOf(from, date) : rowTo;

    const OverlayPalette::Colors colors =
        OverlayPalette::mix(OverlayPalette::of(from.phase, from.noticeOK, from.isCommand),
                            OverlayPalette::of(to.phase, to.noticeOK, to.isCommand), f);
    const double spin = OverlayMotion::spin(to.phase, reduceMotion, t);

    const double width = lerp(rowFrom.width, rowTo.width, f) + 2 * PillRow::padding;
    const QRectF pill = pillRectAt(now, width);
    // Recovers the pop scale from the scaled height: 52.8 over 48 is 1.1.
    const double scale = pill.height() / pillHeight;

    // Drawn about the pill's centre at its natural size, then scaled for the pop.
    p.save();
    p.translate(pill.center());
    p.scale(scale, scale);
    const QRectF local(-width / 2, -pillHeight / 2, width, pillHeight);

    const bool contrast = m_model->increaseContrast;
    PillSurface::Style style;
    style.colors = colors;
    style.spin = spin;
    style.borderWidth = lerp(OverlayPalette::borderWidth(from.phase, contrast),
                             OverlayPalette::borderWidth(to.phase, contrast), f);
    style.borderOpacity = lerp(OverlayPalette::borderOpacity(from.phase, contrast),
                               OverlayPalette::borderOpacity(to.phase, contrast), f);
    style.opaque = m_model->reduceTransparency;
    // The order matters: background first, then the clipped items, and the border last, so no item
    // covers it.
    PillSurface::paintBackground(p, local, style);

    // While the capsule widens or narrows, an item fading in or out stays inside it.
    p.save();
    QPainterPath inside;
    inside.addRoundedRect(local, pillHeight / 2, pillHeight / 2);
    // Intersecting keeps a clip the painter may already have instead of replacing it.
    p.setClipPath(inside, Qt::IntersectClip);

    // setOpacity() replaces the value instead of multiplying, so the opacity found here has to be
    // worked into each item's own.
    const double baseOpacity = p.opacity();
    for (const PillRow::Placed& at : PillRow::between(rowFrom, rowTo, f)) {
        // Skips what would be invisible; a scale of 0 would also leave a transform that cannot be
        // inverted.
        if (at.opacity <= 0 || at.scale <= 0)
            continue;
        // The content comes from the row the item was placed from. That row must contain the item,
        // since the result of find() is used without a test for null.
        const PillRow& r = at.inTo ? rowTo : rowFrom;
        const Look& look = at.inTo ? to : from;
        const double natural = r.find(at.item)->width;
        const double left = at.centre - natural / 2;
        p.save();
        p.setOpacity(baseOpacity * at.opacity);
        if (at.scale != 1) {
            // Moves the item's centre to the origin for the scaling and back again, so the item
            // grows or shrinks in place.
            p.translate(at.centre, 0);
            p.scale(at.scale, at.scale);
            p.translate(-at.centre, 0);
        }
        switch (at.item) {
        case Item::orb: {
            const double s = lerp(OverlayMotion::orbScale(from.phase, reduceMotion, level, t),
                                  OverlayMotion::orbScale(to.phase, reduceMotion, level, t), f);
            // The ring fades with the processing phase: leaving it at f 0.25 gives 0.75, and
            // staying in it gives 0.75 + 0.25 = 1.
            const double ring = (from.phase == OverlayPhase::processing ? 1 - f : 0) +
                                (to.phase == OverlayPhase::processing ? f : 0);
            // The floor of 1.2 keeps the bounds from shrinking with a small orb; a larger scale
            // widens them.
            const double reach = (OrbImages::size / 2 + OrbImages::margin) * std::max(s, 1.2);
            const QRectF bounds(at.centre - reach, -reach, 2 * reach, 2 * reach);
            PixelGrid::inBands(p, bounds, [&] {
                OrbImages::draw(p, QPointF(at.centre, 0), s, colors, spin, ring);
            });
            break;
        }
        case Item::bars: {
            LevelBars::Amplitudes amplitudes{};
            // Each bar blends between its heights in the two phases, so the bars change shape
            // smoothly instead of jumping with the phase.
            for (int i = 0; i < LevelBars::count; ++i)
                amplitudes[i] =
                    lerp(OverlayMotion::amplitude(from.phase, reduceMotion, level, i, t),
                         OverlayMotion::amplitude(to.phase, reduceMotion, level, i, t), f);
            LevelBars::draw(p, left, 0, colors, amplitudes);
            break;
        }
        case Item::clock:
            OverlayText::drawClock(p, left, 0, r.clock);
            break;
        case Item::badge:
            // The command flag comes from the same look as the badge's text, so a badge fading out
            // keeps its old colours.
            OverlayText::drawBadge(p, left, 0, r.badge, look.isCommand);
            break;
        case Item::icon:
            OverlayText::drawMessageIcon(p, QPointF(at.centre, 0), look.phase, look.noticeOK);
            break;
        case Item::message:
            OverlayText::drawMessage(p, left, 0, r.text);
            break;
        }
        p.restore();
    }

    // Lifts the clip, so that the border is drawn without being cut at the capsule's outline.
    p.restore();

    PillSurface::paintBorder(p, local, style);
    p.restore();
}
