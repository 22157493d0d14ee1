// services: pulse
// The ducker against the private PulseAudio server's default sink.
#include "app/dictation/AudioDucker.h"

#include "core/settings/DefaultsStore.h"
#include "platform/linux/PulseOutputVolume.h"

#include "PulseControl.h"
#include "TestEnv.h"

#include <cmath>

namespace {

// The real output volume, with every volume the ducker set read back from the server.
class ReadBackVolume : public OutputVolume
{
public:
    std::optional<QString> defaultOutput() override { return real.defaultOutput(); }
    std::optional<float> volume(const QString& output) override { return real.volume(output); }
    bool isSettable(const QString& output) override { return real.isSettable(output); }
    // Each set is followed by a read, so steps holds what the server kept, not what was asked for.
    // A set that fails still adds an entry, and an unreadable volume adds -1, so the size of steps
    // counts the calls.
    bool setVolume(const QString& output, float volume) override
    {
        const bool ok = real.setVolume(output, volume);
        steps.push_back(real.volume(output).value_or(-1));
        return ok;
    }

    PulseOutputVolume real;
    std::vector<float> steps;
};

const QString sink = QStringLiteral("ombrix_null");

// The volume is polled for up to three seconds. An unreadable sink counts as -1, which is far from
// any expected level and so keeps the wait going until it times out.
bool sinkReaches(OutputVolume& volume, float expected)
{
    return testenv::waitFor(
        [&] { return std::fabs(volume.volume(sink).value_or(-1) - expected) < 0.002f; }, 3000);
}

} // namespace

TEST(AudioDuckerPulse, DucksTheDefaultSinkAndBringsItBack)
{
    OMBRIX_REQUIRE_SERVICE("pulse");
    ReadBackVolume volume;
    // Set through real and not through the wrapper, so that this preparation adds nothing to steps
    // and the counts below cover the ducker alone.
    ASSERT_TRUE(volume.real.setVolume(sink, 0.5f));
    AudioDucker ducker(volume, DefaultsStore::standard());

    ducker.duck(0.2);
    ASSERT_TRUE(sinkReaches(volume, 0.1f));
    ASSERT_EQ(volume.steps.size(), 6u);
    // From 0.5 down to 0.5 × 0.2 = 0.1 in six equal steps of 0.4 / 6 = 0.0667.
    const float expected[] = {0.4333f, 0.3667f, 0.3f, 0.2333f, 0.1667f, 0.1f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(volume.steps[i], expected[i], 0.002f) << "step " << i;
    EXPECT_TRUE(DefaultsStore::standard().data("duckPendingRestore"));

    ducker.restore(false);
    ASSERT_TRUE(sinkReaches(volume, 0.5f));
    EXPECT_EQ(volume.steps.size(), 12u);
    EXPECT_FALSE(DefaultsStore::standard().data("duckPendingRestore"));
}

TEST(AudioDuckerPulse, KeepsWhatTheUserSetWhileDucked)
{
    OMBRIX_REQUIRE_SERVICE("pulse");
    ReadBackVolume volume;
    ASSERT_TRUE(volume.real.setVolume(sink, 0.5f));
    AudioDucker ducker(volume, DefaultsStore::standard());
    ducker.duck(0.2);
    ASSERT_TRUE(sinkReaches(volume, 0.1f));
    // pactl goes past the wrapper: the server's volume becomes 0.6 while steps stays at six
    // entries.
    ASSERT_TRUE(pulsetest::pactl({"set-sink-volume", sink, "60%"}));
    ducker.restore(false);
    // A restore fade would make its first step at once, so 200 ms is ample for a wrong one to show
    // up in steps.
    testenv::pumpFor(200);
    EXPECT_NEAR(volume.volume(sink).value_or(-1), 0.6f, 0.002f);
    EXPECT_EQ(volume.steps.size(), 6u);
}

TEST(AudioDuckerPulse, RecoversAVolumeACrashLeftLowered)
{
    OMBRIX_REQUIRE_SERVICE("pulse");
    PulseOutputVolume volume;
    {
        // A ducker that goes away while ducked, without a restore, as in a crash: its
        // destructor puts nothing back.
        ASSERT_TRUE(volume.setVolume(sink, 0.5f));
        AudioDucker crashed(volume, DefaultsStore::standard());
        crashed.duck(0.2);
        ASSERT_TRUE(sinkReaches(volume, 0.1f));
    }
    // Proves that the destructor left the sink lowered; otherwise the recovery below would have
    // nothing to do.
    ASSERT_NEAR(volume.volume(sink).value_or(-1), 0.1f, 0.002f);
    AudioDucker next(volume, DefaultsStore::standard());
    next.recoverIfNeeded();
    // Read without waiting: recovery sets the volume within the call and not in a fade.
    EXPECT_NEAR(volume.volume(sink).value_or(-1), 0.5f, 0.002f);
    EXPECT_FALSE(DefaultsStore::standard().data("duckPendingRestore"));
}
