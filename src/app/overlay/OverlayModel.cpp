/*
 * Stores what the pill shows and signals each assignment. Setters write the field before they
 * emit, so an observer connected directly reads the new value. withAnimation() wraps a group of
 * such assignments, so that their signals go out while its animation is the current one.
 */
#include "app/overlay/OverlayModel.h"

OverlayModel::OverlayModel(double maxDuration, QObject* parent)
    : QObject(parent)
    , maxDuration(maxDuration)
{}

// Every assignment publishes, as an observable model does, even when the value is unchanged:
// the view decides what needs drawing.
void OverlayModel::setPhase(OverlayPhase phase)
{
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void OverlayModel::setShown(bool shown)
{
    m_shown = shown;
    Q_EMIT shownChanged();
}

void OverlayModel::setPop(bool pop)
{
    m_pop = pop;
    Q_EMIT popChanged();
}

void OverlayModel::setLevel(float level)
{
    m_level = level;
    Q_EMIT levelChanged();
}

void OverlayModel::setShakes(double shakes)
{
    m_shakes = shakes;
    Q_EMIT shakesChanged();
}

void OverlayModel::setMessage(const std::optional<QString>& message)
{
    m_message = message;
    Q_EMIT messageChanged();
}

void OverlayModel::withAnimation(const OverlayAnimation& animation,
                                 const std::function<void()>& changes)
{
    // Kept so that a nested call hands the enclosing animation back when it ends; the outermost
    // call restores none. The changes must run before this returns, because later assignments no
    // longer see the animation.
    const OverlayAnimation outer = m_transaction;
    m_transaction = animation;
    ++m_serial;
    changes();
    m_transaction = outer;
}
