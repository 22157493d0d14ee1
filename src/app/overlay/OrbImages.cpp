/*
 * Paints the orb from three cached pictures: a blurred disc, a still highlight and an open ring.
 * draw() picks a resolution, fetches the pictures and lays them over each other, turning the disc
 * and ring with the painter so that the spin never calls for a new picture. The caches are statics
 * without a lock, so calls have to stay on one thread.
 */
#include "app/overlay/OrbImages.h"

#include "app/overlay/ImageBlur.h"
#include "app/overlay/PillSurface.h"
#include "app/overlay/PixelGrid.h"

#include <QCache>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace OrbImages {

using OverlayPalette::Colors;
using OverlayPalette::rgb;

QImage disc(const Colors& colors, double pixelsPerPoint)
{
    // Each picture costs 1, so eight are kept and the least recently used goes first.
    static QCache<QString, QImage> cache(8);
    // Resolution and colours, in order, are what the picture depends on; anything else that came
    // to shape it would have to join the key.
    QString key = QString::number(pixelsPerPoint);
    for (const QColor& c : colors)
        key += u' ' + QString::number(c.rgba(), 16);
    if (QImage* hit = cache.object(key))
        return *hit;
    const double box = size + 2 * margin;
    const int pixels = static_cast<int>(std::ceil(box * pixelsPerPoint));
    QImage image(QSize(pixels, pixels), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter d(&image);
        d.setRenderHint(QPainter::Antialiasing);
        d.scale(pixelsPerPoint, pixelsPerPoint);
        const QPointF c(box / 2, box / 2);
        d.setPen(Qt::NoPen);
        d.setBrush(PillSurface::sweep(c, 0, colors));
        d.drawEllipse(c, size / 2, size / 2);
    }
    // The painter's block has ended by now, as the blur works on the pixels directly. The spread
    // is 3 points, turned into pixels.
    ImageBlur::blur(image, 3 * pixelsPerPoint);
    cache.insert(key, new QImage(image));
    return image;
}

QImage shine(double pixelsPerPoint)
{
    static QCache<double, QImage> cache(4);
    // A double works as a key because draw() asks only for multiples of 0.5, which are exact.
    if (QImage* hit = cache.object(pixelsPerPoint))
        return *hit;
    const int pixels = static_cast<int>(std::ceil(size * pixelsPerPoint));
    QImage image(QSize(pixels, pixels), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter d(&image);
        d.setRenderHint(QPainter::Antialiasing);
        d.scale(pixelsPerPoint, pixelsPerPoint);
        QRadialGradient highlight(QPointF(0.38 * size, 0.32 * size), 14);
        highlight.setColorAt(0, rgb(1, 1, 1, 0.55));
        highlight.setColorAt(1, rgb(1, 1, 1, 0));
        d.setPen(Qt::NoPen);
        d.setBrush(highlight);
        d.drawEllipse(QRectF(0, 0, size, size));
    }
    cache.insert(pixelsPerPoint, new QImage(image));
    return image;
}

QImage ring(const Colors& colors, double pixelsPerPoint)
{
    static QCache<QString, QImage> cache(4);
    QString key = QString::number(pixelsPerPoint);
    for (const QColor& c : colors)
        key += u' ' + QString::number(c.rgba(), 16);
    if (QImage* hit = cache.object(key))
        return *hit;
    const int pixels = static_cast<int>(std::ceil(ringBox * pixelsPerPoint));
    QImage image(QSize(pixels, pixels), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter d(&image);
        d.setRenderHint(QPainter::Antialiasing);
        d.scale(pixelsPerPoint, pixelsPerPoint);
        d.translate(ringBox / 2, ringBox / 2);
        QPen pen(QBrush(PillSurface::sweep(QPointF(0, 0), 0, colors)), 2.5);
        pen.setCapStyle(Qt::RoundCap);
        d.setPen(pen);
        d.setBrush(Qt::NoBrush);
        // Qt counts in sixteenths of a degree, negative being clockwise: 3744 of them are 234
        // degrees from three o'clock. With half the pen's width the stroke reaches 18.25 points
        // from the centre, which ringBox has to hold.
        d.drawArc(QRectF(-17, -17, 34, 34), 0, -static_cast<int>(0.65 * 360 * 16));
    }
    cache.insert(key, new QImage(image));
    return image;
}

void draw(QPainter& p, const QPointF& centre, double scale, const Colors& colors, double spin,
          double ringOpacity)
{
    p.save();
    p.translate(centre);
    p.scale(scale, scale);
    // The pictures are made at the next half pixel per point above what the screen needs, so
    // a breathing orb reuses them; their clear margins need no antialiased edges.
    const double finest = std::ceil(PixelGrid::deviceScale(p) * 2) / 2;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    // The glowing disc: a turning sweep of the palette, softened.
    const double box = size + 2 * margin;
    p.save();
    // The disc turns half as fast again as the ring: a spin of 90 turns it by 135 degrees.
    p.rotate(1.5 * spin);
    p.drawImage(QRectF(-box / 2, -box / 2, box, box), disc(colors, finest));
    p.restore();

    // Drawn after the rotation is undone, so the highlight stays put while the disc turns beneath
    // it.
    p.drawImage(QRectF(-size / 2, -size / 2, size, size), shine(finest));

    if (ringOpacity > 0) {
        p.save();
        p.rotate(spin);
        // Multiplied in, so a fade of the whole orb also fades its ring.
        p.setOpacity(p.opacity() * ringOpacity);
        p.drawImage(QRectF(-ringBox / 2, -ringBox / 2, ringBox, ringBox), ring(colors, finest));
        p.restore();
    }
    p.restore();
}

} // namespace OrbImages
