// A settings read of a plain key must cost under 5 µs while the file is unchanged: one stat,
// no parse.
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The benchmark's own settings folder, set before the standard store is first used.
QTemporaryDir configHome;
const bool configHomeSet = [] {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    return true;
}();

// A settings file as a user who changed a few things would have, last written a while ago.
void prepareFile()
{
    Settings::onboardingDone.set(true);
    Settings::polishEnabled.set(false);
    Settings::shortcutBindings.set(ShortcutBinding::defaults());
    Settings::commandShortcut.set(ShortcutBinding::defaultCommand());
    Settings::setModeSettings(
        {true, DictationMode::dev, {{"org.gnome.Terminal", DictationMode::daily}}});
    Settings::userVocab.set({{"Qt", {"큐티"}}, {"CMake", {}}});
    Settings::usageTypedChars.set({{"2025-03-04", 1532}, {"2025-03-05", 88}});
    const QByteArray path = QFile::encodeName(DefaultsStore::standard().path());
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 60;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, path.constData(), times, 0);
}

void BM_SettingsReadPlainKey(benchmark::State& state)
{
    prepareFile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Settings::polishEnabled.get());
    }
}
BENCHMARK(BM_SettingsReadPlainKey);

void BM_SettingsReadShortcutBindings(benchmark::State& state)
{
    prepareFile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Settings::shortcutBindings.get());
    }
}
BENCHMARK(BM_SettingsReadShortcutBindings);

// For comparison: a read right after a write, which parses the file again.
void BM_SettingsReadAfterWrite(benchmark::State& state)
{
    prepareFile();
    bool value = false;
    for (auto _ : state) {
        state.PauseTiming();
        Settings::showOverlay.set(value = !value);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Settings::polishEnabled.get());
    }
}
BENCHMARK(BM_SettingsReadAfterWrite)->Iterations(200);

} // namespace
