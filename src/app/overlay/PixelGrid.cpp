/*
 * Turns drawings into copies of device pixels. `place` splits a position into a whole pixel and a
 * fraction, or refuses the painter's transform, and then the caller has to draw directly.
 * `drawCached` renders an image once for that fraction and hands it to `blit`, while `inBands`
 * repeats live drawing under a moving clip.
 */
#include "app/overlay/PixelGrid.h"

#include <QCache>

#include <algorithm>
#include <cmath>

namespace PixelGrid {

namespace {

constexpr int band = 90; // rows per fill, under the raster engine's threshold for threads

} // namespace

double deviceScale(const QPainter& painter)
{
    // The determinant is an area factor, so its root still gives the scale under rotation, where
    // m11 may be 0.
    return std::sqrt(std::abs(painter.deviceTransform().determinant()));
}

std::optional<Placement> place(const QPainter& painter, const QPointF& topLeft, double marginPoints)
{
    const QTransform toDevice = painter.deviceTransform();
    const double scale = toDevice.m11();
    if (toDevice.type() > QTransform::TxScale || scale <= 0 ||
        std::abs(toDevice.m22() - scale) > 1e-9)
        return std::nullopt;
    const QPointF device = toDevice.map(topLeft);
    const QPoint origin(static_cast<int>(std::floor(device.x() - marginPoints * scale)),
                        static_cast<int>(std::floor(device.y() - marginPoints * scale)));
    // Rounding limits the possible offsets, so nearby positions share a cached image. At scale 1.5
    // and margin 1, device x 100.3 gives origin 98 and offset 2.3, stored as 2.25.
    return Placement{origin,
                     QPointF(std::round((device.x() - origin.x()) * 8) / 8,
                             std::round((device.y() - origin.y()) * 8) / 8),
                     scale};
}

QString key(const Placement& at)
{
    return QStringLiteral("%1,%2 %3").arg(at.offset.x()).arg(at.offset.y()).arg(at.scale);
}

void blit(QPainter& painter, const Placement& at, QImage image)
{
    // With this ratio the painter's scale brings each image pixel back to one device pixel.
    image.setDevicePixelRatio(at.scale);
    const QTransform toLogical = painter.deviceTransform().inverted();
    for (int y = 0; y < image.height(); y += band) {
        const int rows = std::min(band, image.height() - y);
        painter.drawImage(toLogical.map(QPointF(at.origin.x(), at.origin.y() + y)), image,
                          QRectF(0, y, image.width(), rows));
    }
}

void drawCached(QPainter& painter, const QString& key, const QRectF& bounds,
                const std::function<void(QPainter&)>& paint)
{
    const auto at = place(painter, bounds.topLeft(), 1);
    if (!at) {
        paint(painter);
        return;
    }
    static QCache<QString, QImage> cache(64);
    // The size of `bounds` is not in the key: the caller's key must cover it and whatever else
    // changes the drawing, or an old image is copied.
    const QString full = key + u'@' + PixelGrid::key(*at);
    QImage* image = cache.object(full);
    if (!image) {
        const double s = at->scale;
        image = new QImage(
            QSize(static_cast<int>(std::ceil(at->offset.x() + (bounds.width() + 1) * s)) + 1,
                  static_cast<int>(std::ceil(at->offset.y() + (bounds.height() + 1) * s)) + 1),
            QImage::Format_ARGB32_Premultiplied);
        image->fill(Qt::transparent);
        QPainter p(image);
        p.setRenderHints(painter.renderHints());
        p.translate(at->offset);
        p.scale(s, s);
        p.translate(-bounds.topLeft());
        paint(p);
        p.end();
        // The cache owns the image from here; its default cost of 1 fits the limit, so the pointer
        // stays valid for the copy.
        cache.insert(full, image);
    }
    blit(painter, *at, *image);
}

void inBands(QPainter& painter, const QRectF& bounds, const std::function<void()>& draw)
{
    const QTransform toDevice = painter.deviceTransform();
    const QRectF device = toDevice.mapRect(bounds);
    if (device.height() <= band || toDevice.type() > QTransform::TxScale) {
        draw();
        return;
    }
    const QTransform toLogical = toDevice.inverted();
    // Starting on a whole pixel keeps band edges off partial rows: top 10.4 and bottom 200 give
    // bands at 10, 100 and 190. `draw` must paint the same each time.
    for (double y = std::floor(device.top()); y < device.bottom(); y += band) {
        painter.save();
        painter.setClipRect(
            toLogical.mapRect(QRectF(device.left() - 1, y, device.width() + 2, band)),
            Qt::IntersectClip);
        draw();
        painter.restore();
    }
}

} // namespace PixelGrid
