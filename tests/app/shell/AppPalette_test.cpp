// The application palette's placeholder colour where a style gives it the text colour.
#include "app/shell/AppPalette.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// As Adwaita-Dark has it: the placeholder in the colour of typed text.
QPalette flatDark()
{
    QPalette palette(QColor(0x35, 0x35, 0x35));
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, QColor(0xee, 0xee, 0xec));
        palette.setColor(group, QPalette::PlaceholderText, QColor(0xee, 0xee, 0xec));
    }
    return palette;
}

} // namespace

TEST(AppPalette, APlaceholderInTheTextColourIsMendedAndAnOwnOneKept)
{
    const QPalette mended = AppPalette::mended(flatDark());
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor placeholder = mended.color(group, QPalette::PlaceholderText);
        EXPECT_NE(placeholder, mended.color(group, QPalette::Text));
        EXPECT_EQ(placeholder.rgb(), QColor(0xee, 0xee, 0xec).rgb());
        EXPECT_NEAR(placeholder.alphaF(), 0.5, 0.01);
    }
    QPalette own = flatDark();
    own.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
    EXPECT_EQ(AppPalette::mended(own).color(QPalette::Active, QPalette::PlaceholderText),
              QColor(0xa0, 0xa0, 0xa0));
    EXPECT_EQ(AppPalette::mended(own).color(QPalette::Active, QPalette::Text),
              QColor(0xee, 0xee, 0xec));
}

TEST(AppPalette, TheApplicationPaletteIsMendedNowAndAfterEachChange)
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(flatDark());
    AppPalette::follow();
    EXPECT_NE(QApplication::palette().color(QPalette::PlaceholderText),
              QApplication::palette().color(QPalette::Text));
    // A theme switched later: the watch mends the new palette as it comes.
    QPalette light = flatDark();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        light.setColor(group, QPalette::Text, Qt::black);
        light.setColor(group, QPalette::PlaceholderText, Qt::black);
    }
    QApplication::setPalette(light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_NE(QApplication::palette().color(QPalette::PlaceholderText), QColor(Qt::black));
    AppPalette::follow(); // a second call adds no second watch
    QApplication::setPalette(before);
}
