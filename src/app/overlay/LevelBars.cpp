/*
 * Draws the row of bars in one of two ways. If PixelGrid finds a place on the device's pixels, the
 * bars are computed into a small image and blitted; otherwise the painter fills the same capsules
 * as paths. Both use the same heights, spacing and colour order, so a change to one has to be made
 * in the other.
 */
#include "app/overlay/LevelBars.h"

#include "app/overlay/PixelGrid.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace LevelBars {

namespace {

using OverlayPalette::Colors;

// The bars are drawn straight into pixels: fourteen small antialiased shapes a frame are
// what the raster engine is slowest at.
void paintBarPixels(QImage& image, const QPointF& offset, double scale, double centreY,
                    const Colors& colors, const Amplitudes& amplitudes)
{
    const double radius = barWidth / 2 * scale;
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const int stride = image.bytesPerLine() / 4;
    for (int i = 0; i < count; ++i) {
        // Heights run from 4 points at silence to 28 at full level, the row height in draw(); 0.5
        // gives 16. The minimum exceeds the bar's width of 3, so the round ends never overlap.
        const double h = (std::clamp(amplitudes[i], 0.0, 1.0) * 24 + 4) * scale;
        // Bars start 6 points apart, so bar 2 has its axis at 13.5 points, scaled and shifted by
        // the offset.
        const double axisX = offset.x() + (i * (barWidth + barSpacing) + barWidth / 2) * scale;
        const double top = offset.y() + centreY * scale - h / 2;
        const double bottom = top + h;
        // Clamping to the image keeps the writes below inside its memory.
        const int x0 = std::max(0, static_cast<int>(std::floor(axisX - radius)));
        const int x1 = std::min(image.width() - 1, static_cast<int>(std::ceil(axisX + radius)));
        const int y0 = std::max(0, static_cast<int>(std::floor(top)));
        const int y1 = std::min(image.height() - 1, static_cast<int>(std::ceil(bottom)));
        for (int y = y0; y <= y1; ++y) {
            const double py = y + 0.5;
            // The bar's gradient runs from its bottom to its top through the palette.
            const double u = std::clamp((bottom - py) / h, 0.0, 1.0) * double(colors.size() - 1);
            // Stopping at the last but one colour keeps k + 1 valid at the very top: with three
            // colours, u = 2 gives k = 1 and a full mix towards colour 2. At least two colours are
            // needed.
            const qsizetype k = std::min<qsizetype>(static_cast<qsizetype>(u), colors.size() - 2);
            const QColor c = OverlayPalette::mix(colors.at(k), colors.at(k + 1), u - double(k));
            // Zero along the straight middle and growing inside the ends, which makes the sides
            // straight and the ends round.
            const double dy = std::max({top + radius - py, py - (bottom - radius), 0.0});
            for (int x = x0; x <= x1; ++x) {
                const double dx = x + 0.5 - axisX;
                // Half covered exactly on the edge, full half a pixel inside it and nothing half a
                // pixel outside.
                const double coverage =
                    std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5, 0.0, 1.0);
                if (coverage <= 0)
                    continue;
                const int a = static_cast<int>(std::lround(coverage * 255));
                // The format is premultiplied, so each channel is scaled by the coverage. The
                // palette's own alpha plays no part here.
                bits[y * stride + x] =
                    qRgba(c.red() * a / 255, c.green() * a / 255, c.blue() * a / 255, a);
            }
        }
    }
}

} // namespace

void draw(QPainter& p, double left, double centreY, const Colors& colors,
          const Amplitudes& amplitudes)
{
    const double rowHeight = 28;
    const QPointF topLeft(left, centreY - rowHeight / 2);
    if (const auto at = PixelGrid::place(p, topLeft, 0)) {
        // Rounded up with a pixel to spare for the soft edge: at scale 2 and offset 0.5, the 81
        // point row needs 164 pixels.
        QImage image(QSize(static_cast<int>(std::ceil(at->offset.x() + width * at->scale)) + 1,
                           static_cast<int>(std::ceil(at->offset.y() + rowHeight * at->scale)) + 1),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const int opacity = static_cast<int>(std::lround(p.opacity() * 255));
        paintBarPixels(image, at->offset, at->scale, rowHeight / 2, colors, amplitudes);
        p.save();
        // The pixels were computed without the painter's opacity, so it is applied at the blit,
        // rounded to a 255th.
        p.setOpacity(opacity / 255.0);
        PixelGrid::blit(p, *at, image);
        p.restore();
        return;
    }
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const double h = std::clamp(amplitudes[i], 0.0, 1.0) * 24 + 4;
        const QRectF bar(left + i * (barWidth + barSpacing), centreY - h / 2, barWidth, h);
        QLinearGradient fill(bar.bottomLeft(), bar.topLeft());
        // Spreads the colours evenly from 0 at the bottom to 1 at the top, as the pixel path does.
        for (qsizetype c = 0; c < colors.size(); ++c)
            fill.setColorAt(double(c) / double(colors.size() - 1), colors.at(c));
        QPainterPath capsule;
        capsule.addRoundedRect(bar, barWidth / 2, barWidth / 2);
        p.fillPath(capsule, fill);
    }
    p.restore();
}

} // namespace LevelBars
