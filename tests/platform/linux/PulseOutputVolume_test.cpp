// services: pulse
#include "platform/linux/PulseOutputVolume.h"

#include "PulseControl.h"
#include "TestEnv.h"

#include <QRegularExpression>

namespace {

// The per-channel volumes pactl reports for a sink, in percent.
QList<int> channelPercents(const QString& sink)
{
    // When pactl fails, the caller gets an empty list, which cannot equal an expected pair such as
    // {20, 10}.
    const auto out = pulsetest::pactl({"get-sink-volume", sink});
    QList<int> result;
    if (!out)
        return result;
    // The channels are all on the first line; the rest of the output carries the balance, which is
    // not a volume.
    const QString first = out->section(u'\n', 0, 0);
    // Captures the digits before each percent sign, so "front-left: 39322 / 60%, front-right:
    // 19661 / 30%" gives {60, 30}.
    QRegularExpression re(QStringLiteral("(\\d+)%"));
    for (auto it = re.globalMatch(first); it.hasNext();)
        result.append(it.next().captured(1).toInt());
    return result;
}

} // namespace

TEST(PulseOutputVolume, ReadsAndSetsTheDefaultSink)
{
    OMBRIX_REQUIRE_SERVICE("pulse");
    PulseOutputVolume volume;
    const auto sink = volume.defaultOutput();
    ASSERT_EQ(sink, QStringLiteral("ombrix_null"));
    EXPECT_TRUE(volume.isSettable(*sink));
    // 1.25 comes last because the channel check after the loop expects 125 percent. The tolerance
    // leaves room for PulseAudio's integer volumes, where 65536 is 100 percent: 0.1 becomes about
    // 6554, which reads back as 0.100006.
    for (const float v : {0.5f, 0.1f, 0.0f, 1.0f, 1.25f}) {
        ASSERT_TRUE(volume.setVolume(*sink, v)) << v;
        const auto read = volume.volume(*sink);
        ASSERT_TRUE(read.has_value());
        EXPECT_NEAR(*read, v, 1e-4) << v;
    }
    EXPECT_EQ(channelPercents(*sink), (QList<int>{125, 125}));
    ASSERT_TRUE(volume.setVolume(*sink, 1.0f));
}

TEST(PulseOutputVolume, KeepsTheBalanceBetweenChannels)
{
    OMBRIX_REQUIRE_SERVICE("pulse");
    PulseOutputVolume volume;
    ASSERT_TRUE(pulsetest::pactl({"set-sink-volume", "ombrix_null", "60%", "30%"}));
    // With channels at 60 and 30 percent the reported volume is that of the loudest, not the mean
    // of 45. A missing reading turns into -1 and fails the comparison.
    EXPECT_NEAR(volume.volume(QStringLiteral("ombrix_null")).value_or(-1), 0.6f, 1e-3);
    ASSERT_TRUE(volume.setVolume(QStringLiteral("ombrix_null"), 0.2f));
    // Going from 0.6 to 0.2 scales each channel by a third: 60 becomes 20 and 30 becomes 10.
    EXPECT_EQ(channelPercents(QStringLiteral("ombrix_null")), (QList<int>{20, 10}));
    // From silence there is no balance left to keep: every channel gets the volume.
    ASSERT_TRUE(volume.setVolume(QStringLiteral("ombrix_null"), 0.0f));
    ASSERT_TRUE(volume.setVolume(QStringLiteral("ombrix_null"), 0.4f));
    EXPECT_EQ(channelPercents(QStringLiteral("ombrix_null")), (QList<int>{40, 40}));
    ASSERT_TRUE(volume.setVolume(QStringLiteral("ombrix_null"), 1.0f));
}

TEST(PulseOutputVolume, AMissingSinkIsNeitherReadNorSet)
{
    OMBRIX_REQUIRE_SERVICE("pulse");
    PulseOutputVolume volume;
    pulsetest::Module sink({"module-null-sink", "sink_name=ombrix_gone"});
    ASSERT_TRUE(sink.loaded());
    // Setting the volume works while the sink exists, so the refusals below come from its removal.
    EXPECT_TRUE(volume.setVolume(QStringLiteral("ombrix_gone"), 0.3f));
    sink.unload();
    EXPECT_EQ(volume.volume(QStringLiteral("ombrix_gone")), std::nullopt);
    EXPECT_FALSE(volume.isSettable(QStringLiteral("ombrix_gone")));
    EXPECT_FALSE(volume.setVolume(QStringLiteral("ombrix_gone"), 0.3f));
    // This sink does exist, so here it is the NaN itself that must be refused.
    EXPECT_FALSE(volume.setVolume(QStringLiteral("ombrix_null"), std::nanf("")));
    // The connection survives the refusals.
    EXPECT_TRUE(volume.volume(QStringLiteral("ombrix_null")).has_value());
}

TEST(PulseOutputVolume, NoServerMeansNoOutput)
{
    PulseOutputVolume volume("unix:/nonexistent/ombrix-pulse");
    EXPECT_EQ(volume.defaultOutput(), std::nullopt);
    EXPECT_EQ(volume.volume(QStringLiteral("ombrix_null")), std::nullopt);
    EXPECT_FALSE(volume.setVolume(QStringLiteral("ombrix_null"), 0.5f));
}
