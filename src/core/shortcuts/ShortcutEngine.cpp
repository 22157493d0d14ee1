/*
 * Runs the recording state machine: each input goes through handle to one handler, which updates
 * the state and returns at most one action. An empty m_active means idle; begin fills it, and each
 * path that answers stop or cancel clears it before returning. Hold shortcuts start on the press
 * and end on the release, whereas a modifier-only toggle is first armed and acts when one of its
 * keys is let go. The time limit is checked only on ticks, so the caller has to keep sending them.
 */
#include "core/shortcuts/ShortcutEngine.h"

#include "core/shortcuts/KeyNames.h"

namespace {

// Event times are decimal milliseconds turned into seconds; their binary difference can land
// a hair under a boundary (10.2 - 10.0 < 0.2), which must still count as reaching it.
// A microsecond is far below the millisecond resolution of key events.
constexpr double tolerance = 1e-6;

bool heldLessThanMinimum(double at, double startedAt)
{
    // For a press at 10.0 and a release at 10.2 the difference is compared with 0.199999, so the
    // hold counts as long enough.
    return at - startedAt < ShortcutEngine::minimumHold - tolerance;
}

} // namespace

ShortcutEngine::ShortcutEngine(QList<ShortcutBinding> bindings,
                               std::optional<ShortcutBinding> commandBinding,
                               double maxToggleDuration)
    : m_bindings(std::move(bindings))
    , m_commandBinding(std::move(commandBinding))
    , m_maxToggleDuration(maxToggleDuration)
{}

void ShortcutEngine::update(QList<ShortcutBinding> bindings,
                            std::optional<ShortcutBinding> commandBinding, double maxToggleDuration)
{
    // A recording under way or an armed chord is unaffected, since m_active and m_armed hold
    // copies of their bindings.
    m_bindings = std::move(bindings);
    m_commandBinding = std::move(commandBinding);
    m_maxToggleDuration = maxToggleDuration;
}

template <typename Pred>
std::optional<ShortcutEngine::Match> ShortcutEngine::firstEntry(Pred matches) const
{
    // The returned pointer refers into m_bindings or m_commandBinding and is valid only until
    // update replaces them, so callers copy the binding at once.
    for (const ShortcutBinding& binding : m_bindings) {
        if (matches(binding.shortcut)) {
            return Match{&binding, SessionKind::dictation};
        }
    }
    if (m_commandBinding && matches(m_commandBinding->shortcut)) {
        return Match{&*m_commandBinding, SessionKind::command};
    }
    return std::nullopt;
}

std::optional<ShortcutEngine::Action> ShortcutEngine::handle(const Input& input)
{
    switch (input.kind) {
    case Input::Kind::modifiers:
        return modifiersChanged(input.modifiers, input.at);
    case Input::Kind::keyDown:
        return keyDown(input.keyCode, input.isRepeat, input.at);
    case Input::Kind::keyUp:
        return keyUp(input.keyCode, input.at);
    case Input::Kind::tick:
        return tick(input.at);
    }
    return std::nullopt;
}

ShortcutEngine::Action ShortcutEngine::toggle(const ShortcutBinding& binding, SessionKind kind,
                                              double at)
{
    // Otherwise releasing a chord still held would act a second time and reverse this toggle.
    m_armed.reset();
    if (m_active) {
        m_active.reset();
        return Action::stop();
    }
    return begin(binding, kind, at);
}

void ShortcutEngine::reset()
{
    m_active.reset();
    m_armed.reset();
}

ShortcutEngine::Action ShortcutEngine::begin(const ShortcutBinding& binding, SessionKind kind,
                                             double at)
{
    m_active = binding;
    m_activeKind = kind;
    m_startedAt = at;
    return Action::start(binding, kind);
}

std::optional<ShortcutEngine::Action> ShortcutEngine::modifiersChanged(ModifierKeys now, double at)
{
    // The new state is stored before any return, because keyDown matches against m_mods whatever
    // happens here.
    const ModifierKeys before = m_mods;
    m_mods = now;
    if (now == before) {
        return std::nullopt;
    }
    if (now.isEmpty()) {
        m_pressedSinceRelease = ModifierKeys();
        m_pressUsed = false;
    } else {
        // Collects modifiers until all are up. After Control+Shift, letting Shift go and adding
        // Command leaves all three here, so the remaining Control+Command is not taken for a fresh
        // chord.
        m_pressedSinceRelease.insert(now);
    }

    // An armed toggle chord fires when one of its keys is let go; an added key drops it so
    // that a larger chord containing it can take over.
    if (m_armed) {
        const Armed fired = std::move(*m_armed);
        m_armed.reset();
        // The two states differ at this point, so a subset means that keys were only released. A
        // recording under way is stopped whichever binding started it.
        if (now.isSubset(before)) {
            if (!m_active) {
                return begin(fired.binding, fired.kind, at);
            }
            m_active.reset();
            return Action::stop();
        }
    }

    std::optional<Action> pending;
    // Any modifier change ends a modifier-only hold. Fn pressed at 10.0 and released at 10.1
    // cancels; released at 10.5 it stops.
    if (m_active && m_active->mode == TriggerMode::hold && m_active->shortcut.isModifierOnly()) {
        const ModifierKeys chord = m_active->shortcut.modifiers;
        m_active.reset();
        // With Control+Command held, letting Command go leaves Control down; without this flag,
        // pressing Command again would start another recording. It clears once every modifier is
        // up.
        m_pressUsed = !now.isEmpty();
        if (now.isSubset(chord) && now != chord) {
            pending = heldLessThanMinimum(at, m_startedAt) ? Action::cancel() : Action::stop();
        } else {
            pending = Action::cancel(); // another modifier joined the chord
        }
    }

    // A chord counts only while it is being built up: nothing released in this event, nothing
    // released since all were last up, and no hold already ended by this press.
    if (before.isSubset(now) && !m_pressUsed && now == m_pressedSinceRelease) {
        const auto match = firstEntry(
            [now](const Shortcut& s) { return s.isModifierOnly() && s.modifiers == now; });
        if (match) {
            // Arming instead of starting leaves room for a larger chord. With the default
            // bindings, Control+Command arms the toggle; adding Shift drops it above and starts
            // the command hold here. A toggle is armed during a recording too, so that its release
            // can stop it, while a hold chord is then ignored.
            if (match->binding->mode == TriggerMode::toggle) {
                m_armed = Armed{*match->binding, match->kind};
            } else if (!m_active && !pending) {
                return begin(*match->binding, match->kind, at);
            }
        }
    }
    return pending;
}

std::optional<ShortcutEngine::Action> ShortcutEngine::keyDown(quint16 keyCode, bool isRepeat,
                                                              double at)
{
    m_armed.reset(); // any key press spoils a toggle chord that is down
    if (isRepeat) {
        return std::nullopt;
    }
    // Dropping the sides lets a shortcut with side-less modifiers fire from the left or the right
    // key.
    const ModifierKeys held = m_mods.sideless();
    const auto match =
        firstEntry([&](const Shortcut& s) { return s.keyCode == keyCode && s.modifiers == held; });

    if (!m_active) {
        if (match) {
            return begin(*match->binding, match->kind, at);
        }
        return std::nullopt;
    }
    // Tested before the match is used, so Escape cancels a recording even when it is bound itself;
    // when idle, the branch above lets it start one.
    if (keyCode == KeyNames::escape) {
        m_active.reset();
        return Action::cancel();
    }
    const bool activeHold = m_active->mode == TriggerMode::hold;
    if (activeHold && m_active->shortcut.keyCode == keyCode) {
        return std::nullopt; // the held key pressed again
    }
    // Unbound keys pass without effect during a toggle recording, so the user can go on typing.
    if (!match) {
        if (activeHold) {
            m_active.reset();
            return Action::cancel(); // typing during a hold recording abandons it
        }
        return std::nullopt;
    }
    // A toggle key stops the recording even if another binding started it; a different hold key is
    // ignored.
    if (match->binding->mode == TriggerMode::toggle) {
        m_active.reset();
        return Action::stop();
    }
    return std::nullopt;
}

std::optional<ShortcutEngine::Action> ShortcutEngine::keyUp(quint16 keyCode, double at)
{
    // Modifiers are not compared, so letting them go before the key does not end the recording.
    // The release of a toggle key does nothing.
    if (m_active && m_active->mode == TriggerMode::hold && m_active->shortcut.keyCode == keyCode) {
        m_active.reset();
        return heldLessThanMinimum(at, m_startedAt) ? Action::cancel() : Action::stop();
    }
    return std::nullopt;
}

std::optional<ShortcutEngine::Action> ShortcutEngine::tick(double at)
{
    // The tolerance is added to the elapsed time, so a tick exactly at the limit stops the
    // recording despite binary rounding.
    if (m_active && m_active->mode == TriggerMode::toggle &&
        m_maxToggleDuration <= at - m_startedAt + tolerance) {
        m_active.reset();
        return Action::stop();
    }
    return std::nullopt;
}
