/*
 * Turns an animation's curve and length into a progress value that a view can sample at any
 * moment. Timing curves are looked up in Qt's easing table, while a spring is solved in closed
 * form, so nothing is stored between samples. settleTime() marks the end, and progress() relies on
 * it to land exactly on 1.
 */
#include "app/overlay/OverlayAnimation.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The usual cubic Bézier timing curves of user interfaces.
QEasingCurve bezier(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

const QEasingCurve& easing(OverlayAnimation::Curve curve)
{
    // Built on first use and then shared, since progress() is asked for one on each sample.
    static const QEasingCurve in = bezier(0.42, 0, 1, 1);
    static const QEasingCurve out = bezier(0, 0, 0.58, 1);
    static const QEasingCurve inOut = bezier(0.42, 0, 0.58, 1);
    static const QEasingCurve lin(QEasingCurve::Linear);
    switch (curve) {
    case OverlayAnimation::Curve::easeIn:
        return in;
    case OverlayAnimation::Curve::easeOut:
        return out;
    case OverlayAnimation::Curve::easeInOut:
        return inOut;
    default:
        return lin;
    }
}

// Residual swing below which a spring counts as settled, as a fraction of its travel.
constexpr double springRest = 0.001;

} // namespace

double OverlayAnimation::settleTime() const
{
    if (!animated())
        return 0;
    if (m_curve != Curve::spring)
        return m_duration;
    // The duration of a spring is its undamped period. The clamp keeps the decay above zero, so
    // the time stays finite, and the square roots real. Response 0.5 with damping 0.8 gives
    // envelope 1 / 0.6 and ln(1667) / (0.8 × 12.57), about 0.74 s.
    const double omega = 2 * std::numbers::pi / m_duration;
    const double zeta = std::clamp(m_damping, 0.05, 1.0);
    const double envelope = zeta < 1 ? 1 / std::sqrt(1 - zeta * zeta) : 1;
    return std::log(envelope / springRest) / (zeta * omega);
}

double OverlayAnimation::progress(double elapsed) const
{
    if (!animated() || elapsed >= settleTime())
        return 1;
    if (elapsed <= 0)
        return 0;
    if (m_curve != Curve::spring)
        return easing(m_curve).valueForProgress(elapsed / m_duration);
    const double omega = 2 * std::numbers::pi / m_duration;
    const double zeta = std::clamp(m_damping, 0.05, 1.0);
    const double decay = std::exp(-zeta * omega * elapsed);
    // At critical damping omegaD would be 0 and the general formula below would divide by it.
    if (zeta >= 1)
        return 1 - decay * (1 + omega * elapsed);
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    return 1 - decay * (std::cos(omegaD * elapsed) +
                        zeta * omega / omegaD * std::sin(omegaD * elapsed));
}
