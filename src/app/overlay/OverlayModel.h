#pragma once
// The state one presentation of the overlay pill draws. Published properties notify their
// observers (the view); the plain ones are set before the first drawing or together with a
// published change. A change made inside withAnimation() is published with that animation,
// readable through transaction() while its signal is delivered.
#include "app/overlay/OverlayAnimation.h"
#include "app/overlay/OverlayPhase.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class OverlayModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(OverlayPhase phase READ phase WRITE setPhase NOTIFY phaseChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool pop READ pop WRITE setPop NOTIFY popChanged)
    Q_PROPERTY(float level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(double shakes READ shakes WRITE setShakes NOTIFY shakesChanged)
    Q_PROPERTY(std::optional<QString> message READ message WRITE setMessage NOTIFY messageChanged)

public:
    // maxDuration: the toggle-recording limit in seconds, for the clock's warning look.
    explicit OverlayModel(double maxDuration, QObject* parent = nullptr);

    OverlayPhase phase() const { return m_phase; }
    bool shown() const { return m_shown; }
    bool pop() const { return m_pop; }
    float level() const { return m_level; }
    double shakes() const { return m_shakes; }
    const std::optional<QString>& message() const { return m_message; }

    void setPhase(OverlayPhase phase);
    void setShown(bool shown);
    void setPop(bool pop);
    void setLevel(float level);
    void setShakes(double shakes);
    void setMessage(const std::optional<QString>& message);

    // Plain fields: read by the view at its next drawing.
    std::optional<QDateTime> timerStart; // start of a toggle recording: the view shows a clock
    double maxDuration;
    bool reduceMotion = false;
    bool reduceTransparency = false;
    bool increaseContrast = false;
    std::optional<QString> badge; // a short label beside the bars (mode or command)
    bool isCommand = false;       // command session: amber colours, command badge
    bool noticeOK = true;         // a notice reports success (else a refusal)

    // Makes the changes of `changes` under one animation (a nested call animates its own).
    void withAnimation(const OverlayAnimation& animation, const std::function<void()>& changes);
    // The animation of the change being published: none outside withAnimation().
    const OverlayAnimation& transaction() const { return m_transaction; }
    // Counts withAnimation() calls, so an observer can tell changes of one transaction
    // (phase and message together) from those of the next.
    quint64 transactionSerial() const { return m_serial; }

Q_SIGNALS:
    void phaseChanged();
    void shownChanged();
    void popChanged();
    void levelChanged();
    void shakesChanged();
    void messageChanged();

private:
    OverlayPhase m_phase = OverlayPhase::recording;
    bool m_shown = false;
    bool m_pop = false;
    float m_level = 0;
    double m_shakes = 0;
    std::optional<QString> m_message;

    OverlayAnimation m_transaction = OverlayAnimation::none();
    quint64 m_serial = 0;
};
