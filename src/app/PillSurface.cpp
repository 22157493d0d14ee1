#include "app/PillSurface.h"

#include "app/ImageBlur.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace PillSurface {

namespace {

constexpr double glowRadius = 8; // points the glow reaches beyond the capsule
constexpr double glowOpacity = 0.35;

QPainterPath capsule(const QRectF& r)
{
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return path;
}

// The glow only depends on the capsule's size, its colour and the pixel density; while a
// pill is up those rarely change, so it is blurred once per look.
QImage glow(const QSizeF& size, const QColor& color, qreal dpr)
{
    static QCache<QString, QImage> cache(16);
    const QString key = QStringLiteral("%1x%2 %3 %4")
                            .arg(std::lround(size.width() * 4))
                            .arg(std::lround(size.height() * 4))
                            .arg(color.rgba(), 0, 16)
                            .arg(dpr);
    if (QImage* hit = cache.object(key))
        return *hit;
    const double margin = glowRadius * 2;
    const QSize pixels(std::ceil((size.width() + 2 * margin) * dpr),
                       std::ceil((size.height() + 2 * margin) * dpr));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        QColor c = color;
        c.setAlphaF(glowOpacity);
        p.fillPath(capsule(QRectF(QPointF(margin, margin), size)), c);
    }
    ImageBlur::blur(image, glowRadius / 2 * dpr);
    image.setDevicePixelRatio(dpr);
    cache.insert(key, new QImage(image));
    return image;
}

} // namespace

QConicalGradient sweep(const QPointF& centre, double startDegrees, const QList<QColor>& colors)
{
    // Qt's conical gradient runs counter-clockwise; mirrored stops and angle make it clockwise.
    QConicalGradient gradient(centre, -startDegrees);
    const qsizetype n = colors.size();
    for (qsizetype i = 0; i <= n; ++i)
        gradient.setColorAt(1.0 - double(i) / double(n), colors.at(i % n));
    return gradient;
}

void paintBackground(QPainter& painter, const QRectF& pill, const Style& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const double margin = glowRadius * 2;
    const QPainterPath shape = capsule(pill);
    // The glow surrounds the capsule; inside, it would tint the translucent surface.
    painter.save();
    QPainterPath outside;
    outside.addRect(pill.adjusted(-margin, -margin, margin, margin));
    painter.setClipPath(outside.subtracted(shape), Qt::IntersectClip);
    painter.drawImage(QPointF(pill.x() - margin, pill.y() - margin),
                      glow(pill.size(), style.colors.value(1), dpr));
    painter.restore();

    if (style.opaque) {
        painter.fillPath(shape, QColor::fromRgbF(0.12f, 0.12f, 0.12f));
    } else {
        // A dark tint stands in for the blurred material, with the black veil over it.
        painter.fillPath(shape, QColor::fromRgbF(0.11f, 0.11f, 0.13f, 0.7f));
        painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.35f));
    }
    painter.restore();
}

void paintBorder(QPainter& painter, const QRectF& pill, const Style& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = style.borderWidth;
    const QRectF inner = pill.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    QPen pen(QBrush(sweep(pill.center(), style.spin, style.colors)), w);
    painter.setOpacity(painter.opacity() * style.borderOpacity);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(capsule(inner));
    painter.restore();
}

} // namespace PillSurface
