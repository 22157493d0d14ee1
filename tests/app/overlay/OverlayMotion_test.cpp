// The pill's steady motion: the limits of the bar heights, the orb's breathing without motion,
// and the animation time of a date.
#include "app/overlay/OverlayMotion.h"

#include <gtest/gtest.h>

TEST(OverlayMotion, BarHeightsStayWithinTheirRange)
{
    for (double t = 0; t < 3600; t += 0.37) {
        for (int i = 0; i < 14; ++i) {
            const double quiet = OverlayMotion::amplitude(OverlayPhase::recording, false, 0, i, t);
            EXPECT_GE(quiet * 24 + 4, 4);
            EXPECT_LE(quiet * 24 + 4, 6.88 + 1e-9);
            EXPECT_LE(OverlayMotion::amplitude(OverlayPhase::recording, false, 1, i, t), 1);
            EXPECT_EQ(OverlayMotion::amplitude(OverlayPhase::processing, true, 0, i, t), 0.15);
            EXPECT_EQ(OverlayMotion::amplitude(OverlayPhase::notice, false, 1, i, t), 0.08);
        }
    }
    EXPECT_EQ(OverlayMotion::orbScale(OverlayPhase::recording, true, 0.5, 12.3), 0.5 * 0.32 + 0.78);
    EXPECT_EQ(OverlayMotion::timeOf(QDateTime::fromSecsSinceEpoch(978307200 + 7205, Qt::UTC)), 5);
}
