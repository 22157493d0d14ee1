// ShortcutEngine.handle runs for every key event of the session, so it must stay far below a
// microsecond per input.
#include "core/shortcuts/ShortcutEngine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Input = ShortcutEngine::Input;
using M = ModifierKeys;

ShortcutEngine defaultEngine()
{
    return ShortcutEngine(ShortcutBinding::defaults(), ShortcutBinding::defaultCommand(), 120);
}

// Ordinary typing while idle: shifted letters and plain keys, none of them bound.
void BM_ShortcutEngineTyping(benchmark::State& state)
{
    ShortcutEngine engine = defaultEngine();
    const std::vector<Input> stream = {
        Input::modifiersChanged(M::leftShift, 0),
        Input::keyDown(0, false, 0),
        Input::keyUp(0, 0),
        Input::modifiersChanged({}, 0),
        Input::keyDown(1, false, 0),
        Input::keyDown(1, true, 0),
        Input::keyUp(1, 0),
        Input::keyDown(49, false, 0),
        Input::keyUp(49, 0),
    };
    for (auto _ : state) {
        for (const Input& input : stream) {
            benchmark::DoNotOptimize(engine.handle(input));
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(stream.size()));
}
BENCHMARK(BM_ShortcutEngineTyping);

// A full dictation by the held Fn chord and one by the toggle chord, answers included.
void BM_ShortcutEngineRecordings(benchmark::State& state)
{
    ShortcutEngine engine = defaultEngine();
    const std::vector<Input> stream = {
        Input::modifiersChanged(M::fn, 0),
        Input::modifiersChanged({}, 1),
        Input::modifiersChanged(M::leftControl, 2),
        Input::modifiersChanged({M::leftControl, M::leftCommand}, 2),
        Input::modifiersChanged(M::leftControl, 2),
        Input::modifiersChanged({}, 2),
        Input::tick(3),
        Input::modifiersChanged({M::leftControl, M::leftCommand}, 4),
        Input::modifiersChanged({}, 4),
    };
    for (auto _ : state) {
        for (const Input& input : stream) {
            benchmark::DoNotOptimize(engine.handle(input));
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(stream.size()));
}
BENCHMARK(BM_ShortcutEngineRecordings);

} // namespace
