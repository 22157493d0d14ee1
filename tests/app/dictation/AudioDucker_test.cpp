/*
 * Drives the ducker against a recorded output volume and a defaults file in a temporary directory,
 * so that each volume change can be counted, timed and compared. A duck writes a record of the
 * device, its original and its ducked volume, then fades down; a restore removes the record and
 * fades back up, or jumps when told to be immediate. The tests change the output's volumes
 * directly to play the user, which leaves no entry among the recorded sets, and then check whether
 * the ducker keeps its hands off. The record in the store is what a later ducker uses to undo a
 * duck that was never restored.
 */
#include "app/dictation/AudioDucker.h"

#include "core/settings/DefaultsStore.h"

#include "RecordingOutputVolume.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

const QString speakers = QStringLiteral("speakers");
const QString headphones = QStringLiteral("headphones");

// The order of the members matters: the store needs the directory's path, and the ducker holds on
// to output and store, so it is built last and destroyed first.
class AudioDuckerTest : public testing::Test
{
protected:
    AudioDuckerTest()
        : store(dir.filePath(QStringLiteral("defaults.json")))
    {
        output.volumes = {{speakers, 0.5f}, {headphones, 0.8f}};
        output.defaultName = speakers;
    }

    // Waits until the volume has been set `count` times in all, then a little longer
    // to see that no further step comes.
    void settle(std::size_t count)
    {
        // The count is a total since the output was created, not since the last call. With a count
        // of 0 the wait passes at once and only the quiet time after it is tested. A failed
        // assertion here leaves the helper, not the test that called it.
        ASSERT_TRUE(testenv::waitFor([&] { return output.sets.size() >= count; }, 3000))
            << output.sets.size() << " of " << count << " volume changes";
        // Longer than two fade steps of 25 ms, so a fade still running would add at least one more
        // set.
        testenv::pumpFor(60);
        ASSERT_EQ(output.sets.size(), count);
    }

    // Waits until a fade has brought the speakers to `volume` and no further step comes.
    void settleAt(float volume)
    {
        ASSERT_TRUE(testenv::waitFor(
            [&] { return std::fabs(output.volumes[speakers] - volume) < 1e-4f; }, 3000))
            << "the volume is " << output.volumes[speakers] << ", not " << volume;
        // Passing the present count turns settle into a pure check that nothing more is set.
        settle(output.sets.size());
    }

    void waitForSets(std::size_t n)
    {
        // Unlike settle, this returns while the fade is still running, which is what the tests
        // that interrupt a fade need.
        ASSERT_TRUE(testenv::waitFor([&] { return output.sets.size() >= n; }, 2000));
    }

    std::optional<QJsonObject> record() const
    {
        const auto data = store.data(QString::fromLatin1(AudioDucker::pendingRestoreKey));
        if (!data)
            return std::nullopt;
        // Bytes that are no JSON give an empty object, not nullopt, so has_value() tells whether
        // something is stored and not whether it can be read.
        return QJsonDocument::fromJson(*data).object();
    }

    void expectSteps(std::size_t from, const std::vector<float>& expected)
    {
        ASSERT_GE(output.sets.size(), from + expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(output.sets[from + i].volume, expected[i], 1e-4) << "step " << i;
    }

    QTemporaryDir dir;
    DefaultsStore store;
    RecordingOutputVolume output;
    AudioDucker ducker{output, store};
};

} // namespace

TEST_F(AudioDuckerTest, FadesDownInSixStepsAndBackUp)
{
    ducker.duck(0.2);
    // Read before any waiting: the record has to be there as soon as duck returns, or a crash
    // during the fade would leave nothing to recover from.
    const auto stored = record();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("deviceID").toString(), speakers);
    EXPECT_NEAR(stored->value("original").toDouble(), 0.5, 1e-6);
    EXPECT_NEAR(stored->value("ducked").toDouble(), 0.1, 1e-6);

    settle(6);
    expectSteps(0, {0.4333f, 0.3667f, 0.3f, 0.2333f, 0.1667f, 0.1f});
    // The first step at once, the last five steps of 25 ms later.
    EXPECT_GE(output.sets[5].atMs - output.sets[0].atMs, 120);

    ducker.restore(false);
    // The record goes with the call itself, before the fade back up has finished.
    EXPECT_FALSE(record());
    settle(12);
    expectSteps(6, {0.1667f, 0.2333f, 0.3f, 0.3667f, 0.4333f, 0.5f});
}

TEST_F(AudioDuckerTest, ASecondDuckKeepsTheFirstOriginal)
{
    ducker.duck(0.2);
    settle(6);
    // Taking the present 0.1 as a new original would lower the output to 0.05 and lose the 0.5.
    // The call adds no step at all.
    ducker.duck(0.5);
    settle(6);
    EXPECT_NEAR(record()->value("original").toDouble(), 0.5, 1e-6);
    ducker.restore(true);
    EXPECT_NEAR(output.volumes[speakers], 0.5f, 1e-6);
}

TEST_F(AudioDuckerTest, LeavesAloneWhatCannotOrNeedNotBeLowered)
{
    const struct
    {
        const char* what;
        float volume;
        double ratio;
        bool settable;
        std::optional<QString> defaultOutput;
    } cases[] = {
        {"nearly silent", 0.01f, 0.2, true, speakers},
        {"silent", 0.0f, 0.2, true, speakers},
        {"ratio 1", 0.5f, 1.0, true, speakers},
        {"volume not settable", 0.5f, 0.2, false, speakers},
        {"no default output", 0.5f, 0.2, true, std::nullopt},
        {"default output unreadable", 0.5f, 0.2, true, QStringLiteral("gone")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The map is replaced, not extended, so the output named "gone" has no volume to read.
        output.volumes = {{speakers, c.volume}};
        output.fixed = c.settable ? QStringList{} : QStringList{speakers};
        output.defaultName = c.defaultOutput;
        AudioDucker d(output, store);
        d.duck(c.ratio);
        EXPECT_FALSE(record());
        d.restore(false);
        // All cases share one output, so a set made by any of them would also fail the ones after
        // it.
        settle(0);
    }
}

TEST_F(AudioDuckerTest, KeepsAVolumeTheUserChangedWhileDucked)
{
    ducker.duck(0.2);
    settle(6);
    output.volumes[speakers] = 0.6f;
    ducker.restore(false);
    settle(6);
    EXPECT_EQ(output.volumes[speakers], 0.6f);
    EXPECT_FALSE(record());
}

TEST_F(AudioDuckerTest, AfterAnOutputSwitchTouchesNeitherOutput)
{
    ducker.duck(0.2);
    settle(6);
    output.defaultName = headphones;
    ducker.restore(false);
    settle(6);
    EXPECT_EQ(output.volumes[headphones], 0.8f);
    // The speakers stay lowered: the restore is dropped as a whole once the default output is
    // another one.
    EXPECT_NEAR(output.volumes[speakers], 0.1f, 1e-6);
    EXPECT_FALSE(record());
}

TEST_F(AudioDuckerTest, ARestoreDuringTheDuckingFadeBringsTheVolumeBack)
{
    // The fade's own steps are not the user's: the volume comes back up.
    ducker.duck(0.2);
    waitForSets(2);
    // The volume is about 0.3667 here, not the 0.1 in the record. Comparing with the ducked volume
    // alone would mistake the half-done fade for the user's change.
    ducker.restore(false);
    EXPECT_FALSE(record());
    settleAt(0.5f);
}

TEST_F(AudioDuckerTest, AUserChangeDuringTheDuckingFadeIsKept)
{
    ducker.duck(0.2);
    waitForSets(2);
    // The fade last set about 0.3667, so 0.45 is a value that none of its steps produced.
    output.volumes[speakers] = 0.45f; // the user's own move between two steps
    ducker.restore(false);
    settle(2);
    EXPECT_EQ(output.volumes[speakers], 0.45f);
}

TEST_F(AudioDuckerTest, QuickRecordingsDoNotRatchetTheVolumeDown)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ducker.duck(0.2);
        settleAt(0.1f);
        ducker.restore(false);
        waitForSets(output.sets.size() + 2); // the restore fade is under way
        ducker.duck(0.2);
        // The output is only part of the way up, at about 0.2333 after two steps. Taken as the
        // original, that would duck to 0.0467 and bring the volume back too low each time.
        EXPECT_NEAR(record()->value("original").toDouble(), 0.5, 1e-6);
        EXPECT_NEAR(record()->value("ducked").toDouble(), 0.1, 1e-6);
        settleAt(0.1f);
        ducker.restore(false);
        settleAt(0.5f);
    }
}

TEST_F(AudioDuckerTest, AUserChangeDuringTheRestoreFadeBecomesTheOriginal)
{
    ducker.duck(0.2);
    settle(6);
    ducker.restore(false);
    // Six steps down and two of the way up.
    waitForSets(8);
    output.volumes[speakers] = 0.9f;
    ducker.duck(0.5);
    // 0.9 matches no step of the fade, so it counts as the user's choice, and the new target is
    // 0.9 × 0.5 = 0.45.
    EXPECT_NEAR(record()->value("original").toDouble(), 0.9, 1e-6);
    settleAt(0.45f);
}

TEST_F(AudioDuckerTest, QuittingRestoresAtOnce)
{
    ducker.duck(0.2);
    settle(6);
    ducker.restore(true);
    // Asserted without waiting: at exit no event loop may be left to run a fade, so the seventh
    // set must happen inside the call.
    ASSERT_EQ(output.sets.size(), 7u);
    EXPECT_NEAR(output.sets.back().volume, 0.5f, 1e-6);
    settle(7);
}

TEST_F(AudioDuckerTest, AnOutputAboveItsNormalVolumeComesBackAsItWas)
{
    // 1.3 × 0.2 = 0.26. Limiting the original to 1.0 anywhere on the way would bring back the
    // wrong volume.
    output.volumes[speakers] = 1.3f;
    ducker.duck(0.2);
    settle(6);
    EXPECT_NEAR(output.volumes[speakers], 0.26f, 1e-4);
    ducker.restore(false);
    settle(12);
    EXPECT_NEAR(output.volumes[speakers], 1.3f, 1e-4);
}

TEST_F(AudioDuckerTest, RecoversAVolumeACrashLeftLowered)
{
    const QByteArray good = R"({"deviceID":"speakers","original":0.5,"ducked":0.1})";
    // A volume of 0.115 is 0.015 off the ducked 0.1 and still counts as ducked, while 0.3 does
    // not. A readable record is used up even when the volume is left alone; one that cannot be
    // read, or whose device is no string, stays in the store.
    const struct
    {
        const char* what;
        QByteArray record;
        QString defaultOutput;
        float volume;
        std::optional<float> restored;
        bool recordLeft;
    } cases[] = {
        {"still ducked", good, speakers, 0.1f, 0.5f, false},
        {"within the tolerance", good, speakers, 0.115f, 0.5f, false},
        {"moved by the user", good, speakers, 0.3f, std::nullopt, false},
        {"another output", good, headphones, 0.1f, std::nullopt, false},
        {"not a record", "{\"deviceID\":", speakers, 0.1f, std::nullopt, true},
        {"numeric device", R"({"deviceID":73,"original":0.5,"ducked":0.1})", speakers, 0.1f,
         std::nullopt, true},
        {"above normal volume", R"({"deviceID":"speakers","original":1.4,"ducked":0.28})", speakers,
         0.28f, 1.4f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingOutputVolume out;
        // Both outputs have the same volume, so in the case of another output only the device name
        // can keep the ducker from acting.
        out.volumes = {{speakers, c.volume}, {headphones, c.volume}};
        out.defaultName = c.defaultOutput;
        ASSERT_FALSE(store.setData(QString::fromLatin1(AudioDucker::pendingRestoreKey), c.record));
        AudioDucker fresh(out, store);
        fresh.recoverIfNeeded();
        if (c.restored) {
            // One set and no fade, already made when recoverIfNeeded returns.
            ASSERT_EQ(out.sets.size(), 1u);
            EXPECT_EQ(out.sets[0].output, speakers);
            EXPECT_NEAR(out.sets[0].volume, *c.restored, 1e-6);
        } else {
            EXPECT_TRUE(out.sets.empty());
        }
        EXPECT_EQ(record().has_value(), c.recordLeft);
        // Two of the cases leave their record behind, and the check after the loop needs an empty
        // store.
        store.remove(QString::fromLatin1(AudioDucker::pendingRestoreKey));
    }
    // Nothing stored: nothing happens.
    RecordingOutputVolume out;
    out.volumes = {{speakers, 0.1f}};
    out.defaultName = speakers;
    AudioDucker(out, store).recoverIfNeeded();
    EXPECT_TRUE(out.sets.empty());
}
