#include "core/overlay/OverlayLayout.h"
#include "core/overlay/OverlayMessage.h"
#include "core/overlay/RecordingClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(OverlayLayout, ScreenIndexTakesTheFirstFrameHoldingThePoint)
{
    // Two screens side by side, the second one raised; rectangles are (x, bottom, w, h).
    const QList<QRectF> screens{QRectF(0, 0, 1440, 900), QRectF(1440, 100, 1920, 1080)};
    const struct
    {
        QPointF point;
        qsizetype index;
    } cases[] = {
        {{700, 450}, 0},   {{2000, 500}, 1},
        {{1440, 450}, 0},                   // on the shared edge: the first in the list
        {{3360, 1180}, 1},                  // the far corner counts as inside
        {{0, 0}, 0},       {{2000, 50}, 0}, // below the second screen, outside every one
        {{-5, 300}, 0},    {{std::nan(""), 300}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverlayLayout::screenIndex(c.point, screens), c.index)
            << c.point.x() << "," << c.point.y();
    EXPECT_EQ(OverlayLayout::screenIndex({1500, 150}, {}), 0);
}

TEST(OverlayLayout, FrameCentresAndRoundsHalvesAwayFromZero)
{
    const QSizeF pill(560, 80);
    EXPECT_EQ(OverlayLayout::frame(pill, QRectF(0, 25, 1513, 957), 44), QRectF(477, 69, 560, 80));
    // A screen left of the primary one: -961 - 280 lands exactly on -1241.
    EXPECT_EQ(OverlayLayout::frame(pill, QRectF(-1921, 0, 1920, 1080), 44),
              QRectF(-1241, 44, 560, 80));
    // -960.5 - 280 = -1240.5 rounds away from zero.
    EXPECT_EQ(OverlayLayout::frame(pill, QRectF(-1921, 0, 1921, 1080), 44),
              QRectF(-1241, 44, 560, 80));
    // y is not rounded.
    EXPECT_EQ(OverlayLayout::frame(pill, QRectF(0, 0.5, 1000, 800), 44),
              QRectF(220, 44.5, 560, 80));
}

TEST(RecordingClock, LabelShowsWholeMinutesAndSeconds)
{
    const struct
    {
        double seconds;
        const char* label;
    } cases[] = {
        {0, "0:00"},
        {5.9, "0:05"},
        {59.999, "0:59"},
        {65, "1:05"},
        {600, "10:00"},
        {3600, "60:00"},
        {3725, "62:05"},
        {-3, "0:00"},
        {-0.5, "0:00"},
        {std::nan(""), "0:00"},
        {std::numeric_limits<double>::infinity(), "153722867280912930:07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingClock::label(c.seconds), QString::fromLatin1(c.label)) << c.seconds;
}

TEST(RecordingClock, NearLimitFromFifteenSecondsBefore)
{
    EXPECT_TRUE(RecordingClock::nearLimit(105, 120));
    EXPECT_FALSE(RecordingClock::nearLimit(104.9, 120));
    EXPECT_TRUE(RecordingClock::nearLimit(130, 120));
}

TEST(OverlayMessage, DurationGrowsWithCharactersWithinItsBounds)
{
    const struct
    {
        QString message;
        double seconds;
    } cases[] = {
        {QString(), 4},
        {QString(50, QLatin1Char('x')), 4},
        {QString(51, QLatin1Char('x')), 4.05},
        {QString(100, QLatin1Char('x')), 6.5},
        {QString(130, QLatin1Char('x')), 8},
        {QString(200, QLatin1Char('x')), 8},
        // 60 family emoji of seven code points each count as 60 characters
        {QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467").repeated(60), 4.5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(OverlayMessage::duration(c.message), c.seconds, 1e-9) << c.message.size();
}
