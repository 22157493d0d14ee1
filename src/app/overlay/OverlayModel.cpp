#include "app/overlay/OverlayModel.h"

OverlayModel::OverlayModel(double maxDuration, QObject* parent)
    : QObject(parent)
    , maxDuration(maxDuration)
{}

// Every assignment publishes, as an observable model does, even when the value is unchanged:
// the view decides what needs drawing.
void OverlayModel::setPhase(OverlayPhase phase)
{
    phase_ = phase;
    Q_EMIT phaseChanged();
}

void OverlayModel::setShown(bool shown)
{
    shown_ = shown;
    Q_EMIT shownChanged();
}

void OverlayModel::setPop(bool pop)
{
    pop_ = pop;
    Q_EMIT popChanged();
}

void OverlayModel::setLevel(float level)
{
    level_ = level;
    Q_EMIT levelChanged();
}

void OverlayModel::setShakes(double shakes)
{
    shakes_ = shakes;
    Q_EMIT shakesChanged();
}

void OverlayModel::setMessage(const std::optional<QString>& message)
{
    message_ = message;
    Q_EMIT messageChanged();
}

void OverlayModel::withAnimation(const OverlayAnimation& animation,
                                 const std::function<void()>& changes)
{
    const OverlayAnimation outer = transaction_;
    transaction_ = animation;
    ++serial_;
    changes();
    transaction_ = outer;
}
