// The key cap: a plate as big as its text plus the padding, on one line, with its border
// drawn even around an empty text.
#include "app/shell/KeyCap.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

QImage draw(KeyCap& cap)
{
    cap.resize(cap.sizeHint());
    QImage image(cap.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    cap.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(KeyCap, AnEmptyTextStillDrawsThePaddedPlateAndItsBorder)
{
    KeyCap cap;
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    cap.setPalette(palette);
    const QImage image = draw(cap);
    ASSERT_EQ(image.width(), 16);
    const int middle = image.height() / 2;
    EXPECT_EQ(image.pixel(8, middle), qRgb(255, 255, 255)); // the plate
    EXPECT_LT(qRed(image.pixel(0, middle)), 230);           // the hairline
    EXPECT_GT(qAlpha(image.pixel(0, middle)), 200);
}

TEST(KeyCap, ALongLabelStaysOnOneLine)
{
    KeyCap shortCap(QStringLiteral("Fn"));
    KeyCap longCap(QStringLiteral("왼쪽 Ctrl + 왼쪽 Alt + 오른쪽 Super + Space"));
    EXPECT_EQ(longCap.sizeHint().height(), shortCap.sizeHint().height());
    EXPECT_GT(longCap.sizeHint().width(), 4 * shortCap.sizeHint().width());

    // A new label resizes the cap.
    const QSize before = shortCap.sizeHint();
    shortCap.setText(QStringLiteral("오른쪽 Alt"));
    EXPECT_GT(shortCap.sizeHint().width(), before.width());
}

} // namespace
