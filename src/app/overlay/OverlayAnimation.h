#pragma once
// How a change of the overlay's model is animated: a timing curve and its length. The model
// publishes each change together with the animation it was made under; the view plays it.

class OverlayAnimation
{
public:
    enum class Curve { none, linear, easeIn, easeOut, easeInOut, spring };

    // A plain assignment: the view shows the new value at once.
    static OverlayAnimation none() { return {}; }
    static OverlayAnimation linear(double seconds) { return {Curve::linear, seconds, 1}; }
    static OverlayAnimation easeIn(double seconds) { return {Curve::easeIn, seconds, 1}; }
    static OverlayAnimation easeOut(double seconds) { return {Curve::easeOut, seconds, 1}; }
    static OverlayAnimation easeInOut(double seconds) { return {Curve::easeInOut, seconds, 1}; }
    // A damped spring that takes about `response` seconds per swing; a damping fraction
    // below 1 overshoots a little before it settles.
    static OverlayAnimation spring(double response, double dampingFraction)
    {
        return {Curve::spring, response, dampingFraction};
    }

    Curve curve() const { return m_curve; }
    bool animated() const { return m_curve != Curve::none && m_duration > 0; }
    // Seconds of a curve, or the response of a spring.
    double duration() const { return m_duration; }
    double dampingFraction() const { return m_damping; }

    // How long until the value stands still at its target.
    double settleTime() const;
    // Progress from 0 to 1 after `elapsed` seconds; a spring may pass 1 on its way.
    double progress(double elapsed) const;

    bool operator==(const OverlayAnimation&) const = default;

private:
    OverlayAnimation() = default;
    OverlayAnimation(Curve curve, double duration, double damping)
        : m_curve(curve)
        , m_duration(duration)
        , m_damping(damping)
    {}

    Curve m_curve = Curve::none;
    double m_duration = 0;
    double m_damping = 1;
};
