#include "app/overlay/RecordingOverlay.h"

#include "app/overlay/OverlayPanel.h"
#include "app/overlay/OverlayView.h"
#include "core/overlay/OverlayLayout.h"
#include "core/overlay/OverlayMessage.h"
#include "platform/Clock.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

RecordingOverlay::RecordingOverlay(Clock& clock, const DisplayOptions& display,
                                   Preferences preferences, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_display(display)
    , m_preferences(std::move(preferences))
{}

RecordingOverlay::RecordingOverlay(Clock& clock, const DisplayOptions& display, QObject* parent)
    : RecordingOverlay(clock, display, Preferences{}, parent)
{}

RecordingOverlay::~RecordingOverlay() = default;

void RecordingOverlay::setWindowPolicy(OverlayWindowPolicy* policy)
{
    OverlayWindowPolicy* next = policy ? policy : &m_x11Policy;
    if (next == m_policy)
        return;
    m_policy = next;
    // The flags are the window's from its making: the next pill gets a window of the new kind.
    if (m_panel && !m_panel->isVisible())
        m_panel.reset();
}

OverlayAnimation RecordingOverlay::appearance(const OverlayModel& model) const
{
    return model.reduceMotion ? OverlayAnimation::easeOut(0.2)
                              : OverlayAnimation::spring(0.3, 0.72);
}

std::shared_ptr<OverlayModel> RecordingOverlay::present()
{
    ++m_generation;
    auto model = std::make_shared<OverlayModel>(m_preferences.maxToggleSeconds());
    const DisplayOptions::Values options = m_display.current();
    model->reduceMotion = options.reduceMotion;
    // Without a compositor a translucent surface would show black: draw the opaque one.
    model->reduceTransparency = options.reduceTransparency || !options.translucentWindows;
    model->increaseContrast = options.increaseContrast;

    if (!m_panel)
        m_panel = std::make_unique<OverlayPanel>(*m_policy);
    m_panel->setTranslucent(options.translucentWindows);
    m_panel->place(frameForMouseScreen(), &RecordingOverlay::frameForPointer);
    m_panel->setContent(new OverlayView(model, std::nullopt));
    m_panel->orderFront();
    m_model = model;
    return model;
}

void RecordingOverlay::show(bool timed, const std::optional<QString>& badge, bool command)
{
    if (!m_preferences.showOverlay())
        return;
    const std::shared_ptr<OverlayModel> model = present();
    model->timerStart = timed ? std::optional<QDateTime>(m_clock.now()) : std::nullopt;
    model->badge = badge;
    model->isCommand = command;
    model->maxDuration = m_preferences.maxToggleSeconds();
    // One turn later, so the pill is laid out hidden before it rises into view.
    const OverlayAnimation appear = appearance(*model);
    m_clock.after(
        0, [model, appear] { model->withAnimation(appear, [&] { model->setShown(true); }); });
}

void RecordingOverlay::setProcessing()
{
    if (!m_model || m_model->phase() != OverlayPhase::recording)
        return;
    m_model->withAnimation(OverlayAnimation::easeInOut(0.25), [&] {
        m_model->setPhase(OverlayPhase::processing);
        m_model->setLevel(0);
    });
}

void RecordingOverlay::setLevel(float level)
{
    if (!m_model || m_model->phase() != OverlayPhase::recording)
        return;
    m_model->setLevel(level);
}

// A notice or error over a recording keeps its pill, model and plain fields; only the
// generation moves on, so the recording's pending steps leave the message alone.
void RecordingOverlay::takeOver()
{
    ++m_generation;
}

static bool isRecordingPill(const std::shared_ptr<OverlayModel>& model)
{
    return model && (model->phase() == OverlayPhase::recording ||
                     model->phase() == OverlayPhase::processing);
}

void RecordingOverlay::showMessage(OverlayPhase phase, const QString& text)
{
    m_model->withAnimation(OverlayAnimation::easeInOut(0.2), [&] {
        m_model->setPhase(phase);
        m_model->setLevel(0);
        m_model->setMessage(text);
    });
}

void RecordingOverlay::showNotice(const QString& text, bool ok, double duration)
{
    if (isRecordingPill(m_model)) {
        takeOver();
    } else {
        const std::shared_ptr<OverlayModel> model = present();
        model->withAnimation(appearance(*model), [&] { model->setShown(true); });
    }
    m_model->noticeOK = ok;
    showMessage(OverlayPhase::notice, text);
    fadeAfter(duration, 0.2);
    hideAfter(duration + 0.25, m_generation);
}

void RecordingOverlay::showError(const QString& text)
{
    if (isRecordingPill(m_model)) {
        takeOver();
    } else {
        const std::shared_ptr<OverlayModel> model = present();
        model->setPhase(OverlayPhase::error);
        model->withAnimation(appearance(*model), [&] { model->setShown(true); });
    }
    showMessage(OverlayPhase::error, text);
    if (!m_model->reduceMotion) {
        m_model->withAnimation(OverlayAnimation::linear(0.4),
                               [&] { m_model->setShakes(m_model->shakes() + 1); });
    }
    const double d = OverlayMessage::duration(text);
    fadeAfter(d, 0.2);
    hideAfter(d + 0.25, m_generation);
}

void RecordingOverlay::finish(Outcome outcome)
{
    if (!isRecordingPill(m_model))
        return;
    const qint64 generation = m_generation;
    const std::shared_ptr<OverlayModel> model = m_model;
    model->setPhase(OverlayPhase::success);
    switch (outcome) {
    case Outcome::success:
        model->withAnimation(OverlayAnimation::easeOut(0.1), [&] { model->setPop(true); });
        fadeAfter(0.1, 0.15);
        hideAfter(0.3, generation);
        break;
    case Outcome::dismissed:
        model->withAnimation(OverlayAnimation::easeIn(0.18), [&] { model->setShown(false); });
        hideAfter(0.25, generation);
        break;
    }
}

// The fade holds the model it was scheduled for: firing after a newer presentation, it only
// touches the old model, which is no longer on screen.
void RecordingOverlay::fadeAfter(double seconds, double fadeLength)
{
    m_clock.after(seconds, [model = m_model, fadeLength] {
        model->withAnimation(OverlayAnimation::easeIn(fadeLength), [&] { model->setShown(false); });
    });
}

void RecordingOverlay::hideAfter(double seconds, qint64 generation)
{
    m_clock.after(seconds, [self = QPointer<RecordingOverlay>(this), generation] {
        if (!self || self->m_generation != generation)
            return;
        if (self->m_panel) {
            self->m_panel->orderOut();
            self->m_panel->setContent(nullptr);
            self->m_model.reset();
        }
    });
}

QRect RecordingOverlay::frameForPointer(QPoint pointer)
{
    const auto area = [](const QScreen* screen) {
        return ScreenArea{screen->geometry(), screen->availableGeometry()};
    };
    QList<ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << area(screen);
    std::optional<ScreenArea> primary;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        primary = area(screen);
    return frameForMouseScreen(pointer, screens, primary);
}

QRect RecordingOverlay::frameForMouseScreen() const
{
    return frameForPointer(QCursor::pos());
}

// The placement rules work in desktop coordinates with the origin at the bottom left of the
// primary screen and y growing upwards; the window system has its origin at the top left and
// y growing downwards. This is the one place that converts between the two.
QRect RecordingOverlay::frameForMouseScreen(QPoint mouse, const QList<ScreenArea>& screens,
                                            const std::optional<ScreenArea>& primary)
{
    const std::optional<ScreenArea> origin = primary ? primary
                                             : screens.isEmpty()
                                                 ? std::nullopt
                                                 : std::optional<ScreenArea>(screens.first());
    const double flip = origin ? origin->geometry.y() + origin->geometry.height() : 0;
    const auto toDesktop = [flip](const QRectF& r) {
        return QRectF(r.x(), flip - (r.y() + r.height()), r.width(), r.height());
    };

    // The pointer is on a whole pixel; its centre says unambiguously which screen holds it.
    const QPointF pointer(mouse.x() + 0.5, flip - (mouse.y() + 0.5));
    QList<QRectF> frames;
    for (const ScreenArea& screen : screens)
        frames << toDesktop(QRectF(screen.geometry));
    const qsizetype index = OverlayLayout::screenIndex(pointer, frames);

    QRectF visible;
    if (index < screens.size())
        visible = toDesktop(QRectF(screens.at(index).available));
    else if (primary)
        visible = toDesktop(QRectF(primary->available));

    const QRectF frame =
        OverlayLayout::frame(QSizeF(panelWidth, panelHeight), visible, bottomOffset);
    const QRectF placed(frame.x(), flip - (frame.y() + frame.height()), frame.width(),
                        frame.height());
    return placed.toRect();
}
