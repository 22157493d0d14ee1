// The permission rows' marks where the icon theme has none: our own drawings, in the colour.
#include "app/onboarding/OnboardingMarks.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(OnboardingMarks, PermissionRowsHaveMarksOfTheirOwnWhereTheThemeHasNone)
{
    const QColor accent(0x20, 0x60, 0xe0);
    QList<QImage> drawn;
    for (const char* own : {":/onboarding/microphone.svg", ":/onboarding/accessibility.svg",
                            ":/onboarding/keyboard.svg"}) {
        SCOPED_TRACE(own);
        const QImage image = OnboardingMarks::themed(QStringLiteral("ombrix-no-such-icon"),
                                                     QLatin1String(own), accent, 24)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() == 0)
                    continue;
                ++inked;
                if (c.alpha() < 255) // edges are blended, rounding their colour
                    continue;
                EXPECT_EQ(c.rgb(), accent.rgb()) << x << "," << y;
            }
        }
        // An outline, neither empty nor a filled blot.
        EXPECT_GT(inked, image.width() * image.height() / 10);
        EXPECT_LT(inked, image.width() * image.height() / 2);
        for (const QImage& other : std::as_const(drawn))
            EXPECT_NE(image, other);
        drawn << image;
    }
}
