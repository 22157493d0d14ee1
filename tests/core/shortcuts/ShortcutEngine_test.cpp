// The hold/toggle state machine, driven by scripted event streams: each step is one input
// and the answer it must give.
#include "core/shortcuts/ShortcutEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using M = ModifierKeys;
using Input = ShortcutEngine::Input;
using Action = ShortcutEngine::Action;

// Sides matter to modifier-only chords and not to key bindings: {rc, rcmd} must not arm the {lc,
// lcmd} chord, but key 8 bound with lc also starts while rc is held.
const M lc = M::leftControl, rc = M::rightControl, ls = M::leftShift, lcmd = M::leftCommand,
        rcmd = M::rightCommand, fn = M::fn;

// Each call makes a new random id, so two bindings built from the same shortcut and mode still
// differ in that id. Keep the returned object and compare against it; building the binding a
// second time does not give the same one.
ShortcutBinding binding(Shortcut s, TriggerMode mode)
{
    return {QUuid::createUuid(), s, mode};
}

// The default bindings and command binding, plus key bindings:
//   0 Fn hold, 1 left Control + left Command toggle (the defaults),
//   2 key 6 hold, 3 key 7 toggle, 4 key 8 with Control hold,
//   5 key 9 with Fn toggle, 6 key 10 with Fn hold,
//   "cmd" left Control + left Shift + left Command hold (the default command binding).
struct Config
{
    // A binding's position here is the number describe() puts after "start", so add new ones at
    // the end. Inserting one earlier would renumber the answers of those behind it.
    QList<ShortcutBinding> bindings{
        binding(Shortcut(fn), TriggerMode::hold),
        binding(Shortcut(M{lc, lcmd}), TriggerMode::toggle),
        binding(Shortcut(6, M()), TriggerMode::hold),
        binding(Shortcut(7, M()), TriggerMode::toggle),
        binding(Shortcut(8, lc), TriggerMode::hold),
        binding(Shortcut(9, fn), TriggerMode::toggle),
        binding(Shortcut(10, fn), TriggerMode::hold),
    };
    // This chord is binding 1's {lc, lcmd} plus ls, so pressing it key by key can pass through the
    // armed toggle chord. The two can coexist because a toggle chord fires on release and a hold
    // chord on press.
    ShortcutBinding command = binding(Shortcut(M{lc, ls, lcmd}), TriggerMode::hold);
};

// For a reset step only op counts; the runner reads neither input nor answer.
struct Step
{
    enum class Op { input, reset } op = Op::input;
    Input input;
    // An empty text is a real expectation: the engine must return no action at all for this input.
    std::string answer; // "", "stop", "cancel", "start 0".."start 4", "start cmd"
};

// m is the whole set of modifiers down after the change, not the one that moved. So {lc, lcmd}
// followed by lc means Command was released, and {} means all are up.
Step mods(M m, double t, std::string a = "")
{
    return {Step::Op::input, Input::modifiersChanged(m, t), a};
}
Step down(quint16 k, double t, std::string a = "")
{
    return {Step::Op::input, Input::keyDown(k, false, t), a};
}
// Differs from down() only in the auto-repeat flag. A repeat of a held key must say nothing, yet
// it still spoils an armed chord.
Step repeat(quint16 k, double t, std::string a = "")
{
    return {Step::Op::input, Input::keyDown(k, true, t), a};
}
Step up(quint16 k, double t, std::string a = "")
{
    return {Step::Op::input, Input::keyUp(k, t), a};
}
// Time reaches the engine only through the inputs, so a test of the recording limit has to send a
// tick at or after the moment the limit runs out.
Step tick(double t, std::string a = "")
{
    return {Step::Op::input, Input::tick(t), a};
}
Step reset()
{
    return {Step::Op::reset, {}, ""};
}

// Turns an action into the short text used in the scenarios. A result that fits none of them gets
// a question mark, which no scenario expects, so it fails the comparison and shows up in the
// message.
std::string describe(const std::optional<Action>& action, const Config& config)
{
    if (!action) {
        return "";
    }
    switch (action->kind) {
    case Action::Kind::stop:
        return "stop";
    case Action::Kind::cancel:
        return "cancel";
    case Action::Kind::start:
        // The session kind is checked before the binding, so a command session started with a
        // dictation binding reads "start cmd?" and not "start 0".
        if (action->session == SessionKind::command) {
            return action->binding == config.command ? "start cmd" : "start cmd?";
        }
        for (int i = 0; i < config.bindings.size(); ++i) {
            if (config.bindings[i] == action->binding) {
                return "start " + std::to_string(i);
            }
        }
        // Reached when a dictation session carries a binding outside the list, for example the
        // command binding.
        return "start ?";
    }
    return "?";
}

struct Scenario
{
    const char* name;
    // Times are in seconds and run forward within one scenario; each scenario has its own engine,
    // so they need not follow on from the previous one.
    std::vector<Step> steps;
};

const std::vector<Scenario> scenarios = {
    // Hold chord (Fn).
    {"fn held a second stops", {mods(fn, 10.0, "start 0"), mods({}, 11.0, "stop")}},
    {"fn released early cancels", {mods(fn, 10.0, "start 0"), mods({}, 10.1, "cancel")}},
    {"fn held exactly the minimum stops", {mods(fn, 10.0, "start 0"), mods({}, 10.2, "stop")}},
    {"fn held just under the minimum cancels",
     {mods(fn, 10.0, "start 0"), mods({}, 10.199, "cancel")}},
    {"unbound key during fn cancels, release then says nothing",
     {mods(fn, 10.0, "start 0"), down(0, 10.5, "cancel"), up(0, 10.6), mods({}, 11.0)}},
    {"escape during fn cancels",
     {mods(fn, 10.0, "start 0"), down(53, 11.0, "cancel"), mods({}, 11.5)}},
    {"modifier joining fn cancels and blocks until all are up",
     {mods(fn, 10.0, "start 0"), mods({fn, ls}, 11.0, "cancel"), mods(fn, 11.2), mods({}, 11.3),
      mods(fn, 12.0, "start 0")}},
    {"toggle key with fn during fn stops",
     {mods(fn, 10.0, "start 0"), down(9, 11.0, "stop"), mods({}, 12.0)}},
    {"toggle key without fn during fn is an unbound key",
     {mods(fn, 10.0, "start 0"), down(7, 11.0, "cancel")}},
    {"hold key with fn during fn says nothing",
     {mods(fn, 10.0, "start 0"), down(10, 11.0), up(10, 11.5), mods({}, 12.0, "stop")}},

    // Toggle chord (left Control + left Command).
    {"toggle chord starts on release and stops on the next release",
     {mods(lc, 1.0), mods({lc, lcmd}, 1.1), mods(lc, 1.2, "start 1"), mods({}, 1.3), mods(lc, 5.0),
      mods({lc, lcmd}, 5.1), mods(lcmd, 5.2, "stop"), mods({}, 5.3)}},
    {"toggle chord released in the other order",
     {mods(lcmd, 1.0), mods({lc, lcmd}, 1.1), mods(lcmd, 1.2, "start 1"), mods({}, 1.3),
      mods(lcmd, 2.0), mods({lc, lcmd}, 2.1), mods({}, 2.2, "stop")}},
    {"both keys released at once fire the chord",
     {mods({lc, lcmd}, 1.0), mods({}, 1.1, "start 1")}},
    {"a key press spoils the armed chord",
     {mods(lc, 1.0), mods({lc, lcmd}, 1.1), down(0, 1.2), up(0, 1.3), mods(lc, 1.4),
      mods({}, 1.5)}},
    {"an auto-repeat spoils the armed chord too",
     {mods({lc, lcmd}, 1.0), repeat(0, 1.1), mods({}, 1.2)}},
    {"right-side keys do not arm the left chord",
     {mods(rc, 1.0), mods({rc, rcmd}, 1.1), mods(rc, 1.2), mods({}, 1.3)}},
    {"a modifier pressed and let go before the chord keeps it from arming",
     {mods(lc, 1.0), mods({lc, ls}, 1.1), mods(lc, 1.2), mods({lc, lcmd}, 1.3), mods(lc, 1.4),
      mods({}, 1.5), mods({lc, lcmd}, 2.0), mods(lc, 2.1, "start 1")}},
    {"the same modifier state twice changes nothing",
     {mods({lc, lcmd}, 1.0), mods({lc, lcmd}, 1.05), mods(lc, 1.1, "start 1")}},
    {"toggle chord recording stopped by the limit tick",
     {mods({lc, lcmd}, 1.0), mods({}, 2.0, "start 1"), tick(121.9), tick(122.0, "stop"),
      tick(130.0)}},
    {"escape cancels a toggle chord recording",
     {mods({lc, lcmd}, 1.0), mods({}, 2.0, "start 1"), down(53, 3.0, "cancel"), tick(200.0)}},

    // Chords nested in one another, dictation against command.
    {"adding shift to the armed toggle chord starts the command binding",
     {mods(lc, 1.0), mods({lc, lcmd}, 1.1), mods({lc, ls, lcmd}, 1.2, "start cmd"),
      mods({lc, lcmd}, 2.2, "stop"), mods({lc, ls, lcmd}, 3.0), mods({lc, lcmd}, 3.5),
      mods(lc, 3.6), mods({}, 3.7), mods(lc, 4.0), mods({lc, lcmd}, 4.1),
      mods({lc, ls, lcmd}, 4.2, "start cmd")}},
    {"command chord let go within the minimum cancels",
     {mods({lc, ls, lcmd}, 1.0, "start cmd"), mods({lc, lcmd}, 1.1, "cancel"), mods({}, 1.2)}},
    {"command chord pressed in one go, released one key at a time",
     {mods({lc, ls, lcmd}, 1.0, "start cmd"), mods({ls, lcmd}, 2.0, "stop"), mods(ls, 2.1),
      mods({}, 2.2)}},

    // Key bindings.
    {"key binding with left Control matches right Control held",
     {mods(rc, 1.0), down(8, 1.1, "start 4"), up(8, 2.0, "stop")}},
    {"key binding needs its exact modifiers", {mods(ls, 1.0), down(6, 1.1), up(6, 1.5)}},
    {"hold key: repeats say nothing, early release cancels",
     {down(6, 1.0, "start 2"), repeat(6, 1.05), repeat(6, 1.1), up(6, 1.15, "cancel")}},
    {"hold key: released after the minimum stops", {down(6, 1.0, "start 2"), up(6, 1.2, "stop")}},
    {"hold key: pressed again without repeat says nothing",
     {down(6, 1.0, "start 2"), down(6, 1.5), up(6, 2.0, "stop")}},
    {"hold key: typing another key cancels",
     {down(6, 1.0, "start 2"), down(0, 1.5, "cancel"), up(6, 2.0)}},
    {"hold key: a toggle key stops", {down(6, 1.0, "start 2"), down(7, 1.5, "stop"), up(6, 2.0)}},
    {"hold key: another hold key says nothing",
     {down(6, 1.0, "start 2"), mods(lc, 1.1), down(8, 1.5), up(8, 1.55), mods({}, 1.6),
      up(6, 2.0, "stop")}},
    {"hold key: escape cancels", {down(6, 1.0, "start 2"), down(53, 1.5, "cancel"), up(6, 2.0)}},
    {"hold key: tick says nothing", {down(6, 1.0, "start 2"), tick(500.0), up(6, 501.0, "stop")}},
    {"toggle key: second press stops, key-ups say nothing",
     {down(7, 1.0, "start 3"), up(7, 1.1), down(7, 2.0, "stop"), up(7, 2.1)}},
    {"toggle key: other keys are typed freely",
     {down(7, 1.0, "start 3"), down(0, 1.5), up(0, 1.6), down(6, 1.7), up(6, 1.8),
      down(7, 2.0, "stop")}},
    {"toggle key: the limit tick at the boundary",
     {down(7, 100.0, "start 3"), tick(219.9), tick(220.0, "stop"), down(7, 221.0, "start 3")}},
    {"toggle key: an armed chord's release stops it",
     {down(7, 1.0, "start 3"), mods({lc, lcmd}, 2.0), mods(lc, 2.1, "stop"), mods({}, 2.2)}},
    {"hold key: a toggle chord's release stops it",
     {down(6, 1.0, "start 2"), mods({lc, lcmd}, 2.0), mods({}, 2.1, "stop"), up(6, 2.2)}},

    // Reset.
    {"after reset the held key's release says nothing and a toggle starts",
     {down(6, 1.0, "start 2"), reset(), up(6, 2.0), down(7, 3.0, "start 3")}},
    {"reset drops an armed chord", {mods({lc, lcmd}, 1.0), reset(), mods({}, 1.1)}},
    {"reset keeps the modifiers that are down",
     {mods({lc, ls}, 1.0), reset(), mods(lc, 1.1), mods({lc, lcmd}, 1.2), mods(lc, 1.3),
      mods({}, 1.4)}},
};

TEST(ShortcutEngine, Scenarios)
{
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // Built anew for each scenario, and the same object must serve both the engine and
        // describe(), because the binding ids are random.
        Config config;
        // The limit of 120 seconds counts from the start of the recording, not from the key press:
        // a chord pressed at 1.0 and released at 2.0 is stopped by the tick at 122.0, not at
        // 121.9. Hold recordings ignore it, so a tick at 500.0 says nothing.
        ShortcutEngine engine(config.bindings, config.command, 120);
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            // What a reset keeps or drops shows only in the steps after it: an armed chord is
            // gone, but modifiers still down keep counting against the next chord.
            if (step.op == Step::Op::reset) {
                engine.reset();
                EXPECT_FALSE(engine.isRecording());
                continue;
            }
            const std::string answer = describe(engine.handle(step.input), config);
            EXPECT_EQ(answer, step.answer) << "step " << i;
            // With position 0, rfind can match only at the beginning, so this is a prefix test
            // that covers "start 3" and "start cmd" alike.
            if (answer.rfind("start", 0) == 0) {
                EXPECT_TRUE(engine.isRecording());
            } else if (!answer.empty()) {
                // Both "stop" and "cancel" must end the recording. An empty answer is left
                // unchecked, since silence is right while idle and while recording.
                EXPECT_FALSE(engine.isRecording());
            }
        }
    }
}

// Both halves give the command binding a shortcut that a dictation binding already has, first a
// chord and then a key; the session kind in the answer tells which one won.
TEST(ShortcutEngine, DictationBindingWinsOverAnEqualCommandBinding)
{
    const ShortcutBinding dictation = binding(Shortcut(fn), TriggerMode::hold);
    const ShortcutBinding key = binding(Shortcut(6, M()), TriggerMode::hold);
    const ShortcutBinding chordCommand = binding(Shortcut(fn), TriggerMode::hold);
    ShortcutEngine engine({dictation, key}, chordCommand, 120);
    EXPECT_EQ(engine.handle(Input::modifiersChanged(fn, 1.0)),
              Action::start(dictation, SessionKind::dictation));
    // The recording has to end here, so that the key press after the update meets an idle engine.
    EXPECT_EQ(engine.handle(Input::modifiersChanged({}, 2.0)), Action::stop());

    // The command binding is now a toggle while the dictation one is a hold, so the clash is
    // decided by the shortcut even when the modes differ.
    engine.update({dictation, key}, binding(Shortcut(6, M()), TriggerMode::toggle), 120);
    EXPECT_EQ(engine.handle(Input::keyDown(6, false, 3.0)),
              Action::start(key, SessionKind::dictation));
}

TEST(ShortcutEngine, EditedBindingsApplyWithoutLosingTheRecording)
{
    const ShortcutBinding toggle = binding(Shortcut(7, M()), TriggerMode::toggle);
    ShortcutEngine engine({toggle}, std::nullopt, 120);
    EXPECT_EQ(engine.handle(Input::keyDown(7, false, 1.0)),
              Action::start(toggle, SessionKind::dictation));
    // Takes away the running recording's own binding and shortens the limit. The new limit applies
    // at once and still counts from the start: 1.0 + 5 = 6.0, so the tick at 5.5 is silent and the
    // one at 6.0 stops.
    engine.update({}, std::nullopt, 5);
    EXPECT_TRUE(engine.isRecording());
    EXPECT_EQ(engine.handle(Input::tick(5.5)), std::nullopt);
    EXPECT_EQ(engine.handle(Input::tick(6.0)), Action::stop());
    // Key 7 started a recording before; silence now shows that the emptied list is in force.
    EXPECT_EQ(engine.handle(Input::keyDown(7, false, 7.0)), std::nullopt);
}

TEST(ShortcutEngine, CommandChordStartsACommandSession)
{
    const ShortcutBinding command = binding(Shortcut(M{lc, ls, lcmd}), TriggerMode::hold);
    const QList<ShortcutBinding> defaults = ShortcutBinding::defaults();
    ShortcutEngine engine(defaults, command, 120);
    EXPECT_EQ(engine.handle(Input::modifiersChanged(M{lc, ls, lcmd}, 1.0)),
              Action::start(command, SessionKind::command));
    // The command binding goes away while its chord is held. The release must still stop the
    // recording, or it would run on with no key left to end it.
    engine.update(defaults, std::nullopt, 120);
    EXPECT_EQ(engine.handle(Input::modifiersChanged({}, 2.0)), Action::stop());
    // The default chords must not step in for the removed one: with Shift down as well, the set is
    // not an exact match for left Control + left Command.
    EXPECT_EQ(engine.handle(Input::modifiersChanged(M{lc, ls, lcmd}, 3.0)), std::nullopt);
}

// A toggle from outside the keyboard (a desktop keybinding running `ombrix --toggle`): it
// starts a toggle recording that the limit's tick ends, and it stops whatever recording runs,
// a keyboard one included.
TEST(ShortcutEngine, AToggleFromOutsideStartsAndStops)
{
    const ShortcutBinding hold = binding(Shortcut(6, M()), TriggerMode::hold);
    // An empty shortcut, and not in the engine's list: toggle() is handed the binding directly and
    // must return it in the start action.
    const ShortcutBinding outside = binding(Shortcut(), TriggerMode::toggle);
    ShortcutEngine engine({hold}, std::nullopt, 5);
    EXPECT_EQ(engine.toggle(outside, SessionKind::dictation, 1.0),
              Action::start(outside, SessionKind::dictation));
    EXPECT_EQ(engine.handle(Input::tick(5.9)), std::nullopt);
    EXPECT_EQ(engine.handle(Input::tick(6.0)), Action::stop());
    EXPECT_FALSE(engine.isRecording());

    // The second toggle asks for dictation while a command session runs and still gets a stop, so
    // the session kind matters only when starting.
    EXPECT_EQ(engine.toggle(outside, SessionKind::command, 7.0),
              Action::start(outside, SessionKind::command));
    EXPECT_EQ(engine.toggle(outside, SessionKind::dictation, 8.0), Action::stop());

    EXPECT_EQ(engine.handle(Input::keyDown(6, false, 9.0)),
              Action::start(hold, SessionKind::dictation));
    // Half a second into a hold, with key 6 still down.
    EXPECT_EQ(engine.toggle(outside, SessionKind::dictation, 9.5), Action::stop());
    // The held key's release belongs to no recording any more.
    EXPECT_EQ(engine.handle(Input::keyUp(6, 10.0)), std::nullopt);
}

} // namespace
