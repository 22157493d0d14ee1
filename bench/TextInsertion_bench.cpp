// The two ends of the dictation road: from insert() to the paste chord posted, and from a raw
// key event read to the engine's answer posted to the GUI thread. Platform services are the
// recording doubles, so the figures are this code's own cost; the accessibility query adds
// at most its 0.1 s budget on a real desktop.
#include "app/dictation/HotkeyMonitor.h"
#include "app/dictation/TextInserter.h"
#include "platform/linux/RawKeyTranslator.h"

#include "../tests/support/FakeAccessibility.h"
#include "../tests/support/FakeFrontAppMonitor.h"
#include "../tests/support/FakeKeyMonitor.h"
#include "../tests/support/MemoryPasteboard.h"
#include "../tests/support/RecordingKeySender.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "ombrix_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* a =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return a ? *a : *QCoreApplication::instance();
}

void BM_InsertToPasteChord(benchmark::State& state)
{
    app();
    MemoryPasteboard clipboard;
    clipboard.copyElsewhere(
        {{{"text/plain", "user's text"}, {"image/png", QByteArray(4096, 'x')}}});
    RecordingKeySender keys;
    FakeAccessibility a11y;
    a11y.caretAfter(QStringLiteral("The sentence before ends here."));
    FakeFrontAppMonitor front;
    front.front = RunningApp{4242, "org.example.Editor", "Editor"};
    TextInserter inserter(clipboard, nullptr, keys, a11y, front);
    for (auto _ : state) {
        benchmark::DoNotOptimize(inserter.insert(QStringLiteral("Hello from the dictation")));
        state.PauseTiming();
        keys.presses.clear();
        QCoreApplication::processEvents(); // pending restores stay pending: timers not due
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertToPasteChord)->Unit(benchmark::kMicrosecond);

void BM_RawKeyToPostedAnswer(benchmark::State& state)
{
    app();
    FakeKeyMonitor keys;
    const ShortcutBinding toggle{QUuid::createUuid(), Shortcut(100, {}), TriggerMode::toggle};
    HotkeyMonitor monitor(keys, ShortcutBinding::defaults() << toggle,
                          ShortcutBinding::defaultCommand(), 120);
    monitor.start();
    RawKeyTranslator translator(std::make_shared<OwnKeyPosts>());
    std::array<quint32, 256> keymap{};
    keymap[37] = 0xffe3;
    translator.setKeymap(keymap);
    translator.setXTestKeyboards({5});
    double t = 1;
    int n = 0;
    for (auto _ : state) {
        // F8 pressed: the toggle binding answers start, then stop, each posted.
        const auto e = translator.translate(RawKeyTranslator::Raw::keyPress, 74, 3, t += 1);
        keys.feed(*e);
        translator.translate(RawKeyTranslator::Raw::keyRelease, 74, 3, t);
        if (++n % 1000 == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    QCoreApplication::processEvents();
}
BENCHMARK(BM_RawKeyToPostedAnswer)->Unit(benchmark::kMicrosecond);

} // namespace
