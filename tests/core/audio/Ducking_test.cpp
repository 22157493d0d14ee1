/*
 * Checks the two calculations around lowering the output volume: the level to set while ducking,
 * and the level to put back afterwards. Both give an empty optional when the volume should be left
 * as it is.
 */
#include "core/audio/Ducking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

TEST(Ducking, TargetLowersAudibleOutputByTheClampedRatio)
{
    // The last row sits just above the silent threshold: 0.011 × 0.2 gives 0.0022, while 0.01
    // itself already counts as silent.
    const struct
    {
        float current;
        double ratio;
        std::optional<float> target;
    } cases[] = {
        {0.5f, 0.2, 0.1f},
        {1.0f, 0.5, 0.5f},
        {0.5f, 0.0, 0.0f},         // ratio 0 mutes
        {0.5f, -1.0, 0.0f},        // below 0 clamps to 0
        {0.5f, 1.0, std::nullopt}, // nothing would change
        {0.5f, 1.5, std::nullopt}, // above 1 clamps to 1
        {0.5f, std::nan(""), std::nullopt},
        {0.01f, 0.2, std::nullopt}, // at the silent threshold
        {0.0f, 0.2, std::nullopt},
        {std::nanf(""), 0.2, std::nullopt},
        {0.011f, 0.2, 0.0022f},
    };
    for (const auto& c : cases) {
        const auto got = Ducking::target(c.current, c.ratio);
        ASSERT_EQ(got.has_value(), c.target.has_value()) << c.current << " × " << c.ratio;
        if (got) {
            EXPECT_FLOAT_EQ(*got, *c.target) << c.current << " × " << c.ratio;
        }
    }
}

TEST(Ducking, RestoreOnlyWhileTheUserLeftTheVolumeAlone)
{
    // The arguments are the volume before ducking, the ducked volume and the current one. A drift
    // of 0.01 from 0.1 still restores 0.5, a drift of 0.05 does not.
    EXPECT_EQ(Ducking::restoreVolume(0.5f, 0.1f, 0.1f), 0.5f);
    EXPECT_EQ(Ducking::restoreVolume(0.5f, 0.1f, 0.11f), 0.5f);
    EXPECT_EQ(Ducking::restoreVolume(0.5f, 0.1f, 0.09f), 0.5f);
    EXPECT_EQ(Ducking::restoreVolume(0.5f, 0.1f, 0.15f), std::nullopt);
    EXPECT_EQ(Ducking::restoreVolume(0.5f, 0.1f, 0.0f), std::nullopt);
    EXPECT_EQ(Ducking::restoreVolume(0.5f, 0.0f, 0.8f), std::nullopt);
}
