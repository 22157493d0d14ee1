#include "core/audio/AudioLevel.h"
#include "core/audio/LevelThrottle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
} // namespace

TEST(AudioLevel, RmsCountsNaNSamplesWithoutAddingThem)
{
    EXPECT_EQ(AudioLevel::rms(std::vector<float>{}), 0.0f);
    EXPECT_EQ(AudioLevel::rms(nullptr, 128), 0.0f);
    const std::vector<float> square{1.0f, -1.0f};
    const std::vector<float> withNaN{kNaN, 1.0f};
    const std::vector<float> onlyNaN{kNaN, kNaN};
    EXPECT_FLOAT_EQ(AudioLevel::rms(square), 1.0f);
    EXPECT_FLOAT_EQ(AudioLevel::rms(withNaN), std::sqrt(0.5f));
    EXPECT_EQ(AudioLevel::rms(onlyNaN), 0.0f);

    const float buffer[] = {0.5f, -0.5f, 0.5f, -0.5f};
    EXPECT_FLOAT_EQ(AudioLevel::rms(buffer, 4), 0.5f);
    EXPECT_FLOAT_EQ(AudioLevel::rms(buffer, 0), 0.0f);
}

TEST(AudioLevel, NormalizedMapsFiftyDecibelsOntoTheMeter)
{
    const struct
    {
        float rms;
        float level;
    } cases[] = {
        {0.0f, 0.0f}, {-0.5f, 0.0f}, {kNaN, 0.0f},  {kInf, 0.0f},   {2.0f, 1.0f},
        {1.0f, 1.0f}, {0.1f, 0.6f},  {0.01f, 0.2f}, {0.001f, 0.0f}, {0.00316f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(AudioLevel::normalized(c.rms), c.level, 1e-5f) << "rms " << c.rms;
}

TEST(LevelThrottle, EmitsThePeakAtMostOncePerInterval)
{
    LevelThrottle throttle(30);
    EXPECT_DOUBLE_EQ(throttle.interval(), 1.0 / 30);

    EXPECT_EQ(throttle.add(0.2f, 10.0), 0.2f); // the first level comes out at once
    EXPECT_EQ(throttle.add(0.5f, 10.01), std::nullopt);
    EXPECT_EQ(throttle.add(0.3f, 10.02), std::nullopt);
    EXPECT_EQ(throttle.add(0.1f, 10.04), 0.5f); // highest since the last emission
    // The peak starts from 0 again after an emission.
    EXPECT_EQ(throttle.add(0.05f, 10.05), std::nullopt);
    EXPECT_EQ(throttle.add(0.04f, 10.09), 0.05f);
}

TEST(LevelThrottle, BoundaryAndOddInput)
{
    // An interval that is exact in binary, so the boundary itself is tested.
    LevelThrottle throttle(4);
    EXPECT_EQ(throttle.add(0.1f, 1.0), 0.1f);
    EXPECT_EQ(throttle.add(0.2f, 1.2499), std::nullopt);
    EXPECT_EQ(throttle.add(0.3f, 1.25), 0.3f); // exactly one interval later

    // A NaN level leaves the held peak in place.
    EXPECT_EQ(throttle.add(0.4f, 1.3), std::nullopt);
    EXPECT_EQ(throttle.add(kNaN, 1.5), 0.4f);

    // A peak never emitted at the end of one recording is the first value of the next.
    EXPECT_EQ(throttle.add(0.7f, 1.6), std::nullopt);
    EXPECT_EQ(throttle.add(0.0f, 50.0), 0.7f);
}
