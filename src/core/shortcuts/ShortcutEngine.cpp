#include "core/shortcuts/ShortcutEngine.h"

#include "core/shortcuts/KeyNames.h"

namespace {

// Event times are decimal milliseconds turned into seconds; their binary difference can land
// a hair under a boundary (10.2 - 10.0 < 0.2), which must still count as reaching it.
// A microsecond is far below the millisecond resolution of key events.
constexpr double tolerance = 1e-6;

bool heldLessThanMinimum(double at, double startedAt)
{
    return at - startedAt < ShortcutEngine::minimumHold - tolerance;
}

} // namespace

ShortcutEngine::ShortcutEngine(QList<ShortcutBinding> bindings,
                               std::optional<ShortcutBinding> commandBinding,
                               double maxToggleDuration)
    : bindings(std::move(bindings))
    , commandBinding(std::move(commandBinding))
    , maxToggleDuration(maxToggleDuration)
{}

template <typename Pred>
std::optional<ShortcutEngine::Match> ShortcutEngine::firstEntry(Pred matches) const
{
    for (const ShortcutBinding& binding : bindings) {
        if (matches(binding.shortcut)) {
            return Match{&binding, SessionKind::dictation};
        }
    }
    if (commandBinding && matches(commandBinding->shortcut)) {
        return Match{&*commandBinding, SessionKind::command};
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

void ShortcutEngine::reset()
{
    active.reset();
    armed.reset();
}

ShortcutEngine::Action ShortcutEngine::begin(const ShortcutBinding& binding, SessionKind kind,
                                             double at)
{
    active = binding;
    activeKind = kind;
    startedAt = at;
    return Action::start(binding, kind);
}

std::optional<ShortcutEngine::Action> ShortcutEngine::modifiersChanged(ModifierKeys now, double at)
{
    const ModifierKeys before = mods;
    mods = now;
    if (now == before) {
        return std::nullopt;
    }
    if (now.isEmpty()) {
        pressedSinceRelease = ModifierKeys();
        pressUsed = false;
    } else {
        pressedSinceRelease.insert(now);
    }

    // An armed toggle chord fires when one of its keys is let go; an added key drops it so
    // that a larger chord containing it can take over.
    if (armed) {
        const Armed fired = std::move(*armed);
        armed.reset();
        if (now.isSubset(before)) {
            if (!active) {
                return begin(fired.binding, fired.kind, at);
            }
            active.reset();
            return Action::stop();
        }
    }

    std::optional<Action> pending;
    if (active && active->mode == TriggerMode::hold && active->shortcut.isModifierOnly()) {
        const ModifierKeys chord = active->shortcut.modifiers;
        active.reset();
        pressUsed = !now.isEmpty();
        if (now.isSubset(chord) && now != chord) {
            pending = heldLessThanMinimum(at, startedAt) ? Action::cancel() : Action::stop();
        } else {
            pending = Action::cancel(); // another modifier joined the chord
        }
    }

    if (before.isSubset(now) && !pressUsed && now == pressedSinceRelease) {
        const auto match = firstEntry(
            [now](const Shortcut& s) { return s.isModifierOnly() && s.modifiers == now; });
        if (match) {
            if (match->binding->mode == TriggerMode::toggle) {
                armed = Armed{*match->binding, match->kind};
            } else if (!active && !pending) {
                return begin(*match->binding, match->kind, at);
            }
        }
    }
    return pending;
}

std::optional<ShortcutEngine::Action> ShortcutEngine::keyDown(quint16 keyCode, bool isRepeat,
                                                              double at)
{
    armed.reset(); // any key press spoils a toggle chord that is down
    if (isRepeat) {
        return std::nullopt;
    }
    const ModifierKeys held = mods.sideless();
    const auto match =
        firstEntry([&](const Shortcut& s) { return s.keyCode == keyCode && s.modifiers == held; });

    if (!active) {
        if (match) {
            return begin(*match->binding, match->kind, at);
        }
        return std::nullopt;
    }
    if (keyCode == KeyNames::escape) {
        active.reset();
        return Action::cancel();
    }
    const bool activeHold = active->mode == TriggerMode::hold;
    if (activeHold && active->shortcut.keyCode == keyCode) {
        return std::nullopt; // the held key pressed again
    }
    if (!match) {
        if (activeHold) {
            active.reset();
            return Action::cancel(); // typing during a hold recording abandons it
        }
        return std::nullopt;
    }
    if (match->binding->mode == TriggerMode::toggle) {
        active.reset();
        return Action::stop();
    }
    return std::nullopt;
}

std::optional<ShortcutEngine::Action> ShortcutEngine::keyUp(quint16 keyCode, double at)
{
    if (active && active->mode == TriggerMode::hold && active->shortcut.keyCode == keyCode) {
        active.reset();
        return heldLessThanMinimum(at, startedAt) ? Action::cancel() : Action::stop();
    }
    return std::nullopt;
}

std::optional<ShortcutEngine::Action> ShortcutEngine::tick(double at)
{
    if (active && active->mode == TriggerMode::toggle &&
        maxToggleDuration <= at - startedAt + tolerance) {
        active.reset();
        return Action::stop();
    }
    return std::nullopt;
}
