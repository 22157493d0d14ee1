#pragma once
// The hold/toggle state machine that turns the stream of key and modifier events into
// start, stop and cancel. A plain value without clock, thread or lock: the caller feeds
// every event in order with its time (seconds of a monotonic clock) and serialises calls.
#include "core/protocol/SessionTypes.h"
#include "core/shortcuts/ModifierKeys.h"
#include "core/shortcuts/ShortcutBinding.h"

#include <QList>

#include <optional>

class ShortcutEngine
{
public:
    // A hold recording that ends sooner than this after its start is cancelled, not stopped.
    static constexpr double minimumHold = 0.2;

    struct Input
    {
        enum class Kind { modifiers, keyDown, keyUp, tick };

        Kind kind = Kind::tick;
        ModifierKeys modifiers; // modifiers: the new state, exact sides and Fn
        quint16 keyCode = 0;    // keyDown, keyUp
        bool isRepeat = false;  // keyDown: an auto-repeated press
        double at = 0;          // every kind: event time

        static Input modifiersChanged(ModifierKeys modifiers, double at)
        {
            return {Kind::modifiers, modifiers, 0, false, at};
        }
        static Input keyDown(quint16 keyCode, bool isRepeat, double at)
        {
            return {Kind::keyDown, ModifierKeys(), keyCode, isRepeat, at};
        }
        static Input keyUp(quint16 keyCode, double at)
        {
            return {Kind::keyUp, ModifierKeys(), keyCode, false, at};
        }
        static Input tick(double at) { return {Kind::tick, ModifierKeys(), 0, false, at}; }

        bool operator==(const Input&) const = default;
    };

    struct Action
    {
        enum class Kind { start, stop, cancel };

        Kind kind = Kind::stop;
        ShortcutBinding binding;                      // start only
        SessionKind session = SessionKind::dictation; // start only

        static Action start(const ShortcutBinding& binding, SessionKind session)
        {
            return {Kind::start, binding, session};
        }
        static Action stop() { return {Kind::stop, {}, SessionKind::dictation}; }
        static Action cancel() { return {Kind::cancel, {}, SessionKind::dictation}; }

        bool operator==(const Action&) const = default;
    };

    // `bindings` are the dictation bindings, in the user's order; a toggle recording
    // `maxToggleDuration` seconds old stops on a tick.
    ShortcutEngine(QList<ShortcutBinding> bindings, std::optional<ShortcutBinding> commandBinding,
                   double maxToggleDuration);

    // Replaces the bindings when the user edits the shortcuts; the run state is kept.
    void update(QList<ShortcutBinding> bindings, std::optional<ShortcutBinding> commandBinding,
                double maxToggleDuration);

    std::optional<Action> handle(const Input& input);

    // A toggle that comes from outside the keyboard watch (a desktop keybinding that runs
    // the executable): stops the recording under way, whatever started it; else starts one
    // with `binding`, which must be a toggle so that the limit's tick ends it.
    Action toggle(const ShortcutBinding& binding, SessionKind kind, double at);

    // Forgets the recording and any armed chord, for recordings that ended other than by an
    // answer of the engine; keeps tracking the modifiers that are physically down.
    void reset();

    bool isRecording() const { return m_active.has_value(); }

private:
    struct Match
    {
        const ShortcutBinding* binding;
        SessionKind kind;
    };
    struct Armed
    {
        ShortcutBinding binding;
        SessionKind kind;
    };

    std::optional<Action> modifiersChanged(ModifierKeys now, double at);
    std::optional<Action> keyDown(quint16 keyCode, bool isRepeat, double at);
    std::optional<Action> keyUp(quint16 keyCode, double at);
    std::optional<Action> tick(double at);
    Action begin(const ShortcutBinding& binding, SessionKind kind, double at);

    // Dictation bindings first, then the command binding: the first match wins.
    template <typename Pred> std::optional<Match> firstEntry(Pred matches) const;

    QList<ShortcutBinding> m_bindings;
    std::optional<ShortcutBinding> m_commandBinding;
    double m_maxToggleDuration;
    std::optional<ShortcutBinding> m_active;
    SessionKind m_activeKind = SessionKind::dictation;
    double m_startedAt = 0;
    ModifierKeys m_mods;
    ModifierKeys m_pressedSinceRelease; // every modifier down since all were last up
    bool m_pressUsed = false; // the chord held has ended a hold recording; wait for a full release
    std::optional<Armed> m_armed; // a toggle chord that is down; fires on a release
};
