#include "app/overlay/RecordingOverlay.h"

#include "app/overlay/OverlayClock.h"
#include "app/overlay/OverlayPanel.h"
#include "app/overlay/OverlayView.h"
#include "core/overlay/OverlayLayout.h"
#include "core/overlay/OverlayMessage.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

RecordingOverlay::RecordingOverlay(OverlayClock& clock, const DisplayOptions& display,
                                   Preferences preferences, QObject* parent)
    : QObject(parent)
    , clock(clock)
    , display(display)
    , preferences(std::move(preferences))
{}

RecordingOverlay::RecordingOverlay(OverlayClock& clock, const DisplayOptions& display,
                                   QObject* parent)
    : RecordingOverlay(clock, display, Preferences{}, parent)
{}

RecordingOverlay::~RecordingOverlay() = default;

OverlayAnimation RecordingOverlay::appearance(const OverlayModel& model) const
{
    return model.reduceMotion ? OverlayAnimation::easeOut(0.2)
                              : OverlayAnimation::spring(0.3, 0.72);
}

std::shared_ptr<OverlayModel> RecordingOverlay::present()
{
    ++generation_;
    auto model = std::make_shared<OverlayModel>(preferences.maxToggleSeconds());
    const DisplayOptions::Values options = display.current();
    model->reduceMotion = options.reduceMotion;
    // Without a compositor a translucent surface would show black: draw the opaque one.
    model->reduceTransparency = options.reduceTransparency || !options.translucentWindows;
    model->increaseContrast = options.increaseContrast;

    if (!panel_)
        panel_ = std::make_unique<OverlayPanel>();
    panel_->setTranslucent(options.translucentWindows);
    panel_->setGeometry(frameForMouseScreen());
    panel_->setContent(new OverlayView(model, std::nullopt));
    panel_->orderFront();
    model_ = model;
    return model;
}

void RecordingOverlay::show(bool timed, const std::optional<QString>& badge, bool command)
{
    if (!preferences.showOverlay())
        return;
    const std::shared_ptr<OverlayModel> model = present();
    model->timerStart = timed ? std::optional<QDateTime>(clock.now()) : std::nullopt;
    model->badge = badge;
    model->isCommand = command;
    model->maxDuration = preferences.maxToggleSeconds();
    // One turn later, so the pill is laid out hidden before it rises into view.
    const OverlayAnimation appear = appearance(*model);
    clock.after(0,
                [model, appear] { model->withAnimation(appear, [&] { model->setShown(true); }); });
}

void RecordingOverlay::setProcessing()
{
    if (!model_ || model_->phase() != OverlayPhase::recording)
        return;
    model_->withAnimation(OverlayAnimation::easeInOut(0.25), [&] {
        model_->setPhase(OverlayPhase::processing);
        model_->setLevel(0);
    });
}

void RecordingOverlay::setLevel(float level)
{
    if (!model_ || model_->phase() != OverlayPhase::recording)
        return;
    model_->setLevel(level);
}

// A notice or error over a recording keeps its pill, model and plain fields; only the
// generation moves on, so the recording's pending steps leave the message alone.
void RecordingOverlay::takeOver()
{
    ++generation_;
}

static bool isRecordingPill(const std::shared_ptr<OverlayModel>& model)
{
    return model && (model->phase() == OverlayPhase::recording ||
                     model->phase() == OverlayPhase::processing);
}

void RecordingOverlay::showMessage(OverlayPhase phase, const QString& text)
{
    model_->withAnimation(OverlayAnimation::easeInOut(0.2), [&] {
        model_->setPhase(phase);
        model_->setLevel(0);
        model_->setMessage(text);
    });
}

void RecordingOverlay::showNotice(const QString& text, bool ok, double duration)
{
    if (isRecordingPill(model_)) {
        takeOver();
    } else {
        const std::shared_ptr<OverlayModel> model = present();
        model->withAnimation(appearance(*model), [&] { model->setShown(true); });
    }
    model_->noticeOK = ok;
    showMessage(OverlayPhase::notice, text);
    fadeAfter(duration, 0.2);
    hideAfter(duration + 0.25, generation_);
}

void RecordingOverlay::showError(const QString& text)
{
    if (isRecordingPill(model_)) {
        takeOver();
    } else {
        const std::shared_ptr<OverlayModel> model = present();
        model->setPhase(OverlayPhase::error);
        model->withAnimation(appearance(*model), [&] { model->setShown(true); });
    }
    showMessage(OverlayPhase::error, text);
    if (!model_->reduceMotion) {
        model_->withAnimation(OverlayAnimation::linear(0.4),
                              [&] { model_->setShakes(model_->shakes() + 1); });
    }
    const double d = OverlayMessage::duration(text);
    fadeAfter(d, 0.2);
    hideAfter(d + 0.25, generation_);
}

void RecordingOverlay::finish(Outcome outcome)
{
    if (!isRecordingPill(model_))
        return;
    const qint64 generation = generation_;
    const std::shared_ptr<OverlayModel> model = model_;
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
    clock.after(seconds, [model = model_, fadeLength] {
        model->withAnimation(OverlayAnimation::easeIn(fadeLength), [&] { model->setShown(false); });
    });
}

void RecordingOverlay::hideAfter(double seconds, qint64 generation)
{
    clock.after(seconds, [self = QPointer<RecordingOverlay>(this), generation] {
        if (!self || self->generation_ != generation)
            return;
        if (self->panel_) {
            self->panel_->orderOut();
            self->panel_->setContent(nullptr);
            self->model_.reset();
        }
    });
}

QRect RecordingOverlay::frameForMouseScreen() const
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
    return frameForMouseScreen(QCursor::pos(), screens, primary);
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
