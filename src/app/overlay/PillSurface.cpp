#include "app/overlay/PillSurface.h"

#include "app/overlay/ImageBlur.h"
#include "app/overlay/PixelGrid.h"

#include <QCache>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace PillSurface {

namespace {

constexpr double glowRadius = 8; // the shadow's radius: half its reach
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

void paintGlowAndFill(QPainter& painter, const QRectF& pill, const Style& style, qreal dpr)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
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

// The border's pixels for one capsule on the grid: where they are, how much of each the
// stroke covers, and the direction each lies in from the centre, in half degrees clockwise
// from the right. Turning the gradient then only looks colours up.
struct Ring
{
    QSize size;
    std::vector<int> index;
    std::vector<int> coverage;
    std::vector<int> angle;
};
constexpr int ringSteps = 720;

std::shared_ptr<const Ring> ringFor(const QSizeF& pill, double width,
                                    const PixelGrid::Placement& at)
{
    const double dpr = at.scale;
    static QHash<QString, std::shared_ptr<const Ring>> cache;
    const QString key = QStringLiteral("%1x%2 %3 %4")
                            .arg(pill.width())
                            .arg(pill.height())
                            .arg(width)
                            .arg(PixelGrid::key(at));
    if (const auto hit = cache.value(key))
        return hit;
    if (cache.size() > 16) // widths of a transition come and go
        cache.clear();
    auto ring = std::make_shared<Ring>();
    ring->size = QSize(static_cast<int>(std::ceil(at.offset.x() + pill.width() * dpr)) + 2,
                       static_cast<int>(std::ceil(at.offset.y() + pill.height() * dpr)) + 2);
    QImage mask(ring->size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(at.offset);
        p.scale(dpr, dpr);
        const QRectF inner =
            QRectF(QPointF(0, 0), pill).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        p.setPen(QPen(Qt::white, width));
        p.setBrush(Qt::NoBrush);
        p.drawPath(capsule(inner));
    }
    const QPointF centre = at.offset + QPointF(pill.width(), pill.height()) * dpr / 2;
    for (int y = 0; y < mask.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            const int a = qAlpha(line[x]);
            if (a == 0)
                continue;
            double degrees =
                std::atan2(y + 0.5 - centre.y(), x + 0.5 - centre.x()) * 180 / std::numbers::pi;
            if (degrees < 0)
                degrees += 360;
            ring->index.push_back(y * mask.width() + x);
            ring->coverage.push_back(a);
            ring->angle.push_back(static_cast<int>(degrees * ringSteps / 360) % ringSteps);
        }
    }
    cache.insert(key, ring);
    return ring;
}

// The clockwise sweep through the colours and back to the first, one colour per step.
std::array<QRgb, ringSteps> sweepTable(const QList<QColor>& colors)
{
    std::array<QRgb, ringSteps> table{};
    const qsizetype n = colors.size();
    for (int i = 0; i < ringSteps; ++i) {
        const double u = double(i) / ringSteps * double(n);
        const qsizetype k = static_cast<qsizetype>(u) % n;
        const double f = u - std::floor(u);
        const QColor& a = colors.at(k);
        const QColor& b = colors.at((k + 1) % n);
        table[i] = qRgb(static_cast<int>(std::lround(a.red() + (b.red() - a.red()) * f)),
                        static_cast<int>(std::lround(a.green() + (b.green() - a.green()) * f)),
                        static_cast<int>(std::lround(a.blue() + (b.blue() - a.blue()) * f)));
    }
    return table;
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
    const double margin = glowRadius * 2;
    const auto at = PixelGrid::place(painter, pill.topLeft(), margin);
    if (!at) {
        paintGlowAndFill(painter, pill, style, PixelGrid::deviceScale(painter));
        return;
    }
    // While the pill keeps its size and its place on the pixel grid the background does not
    // change: it is drawn once and then copied pixel for pixel, every frame.
    static QCache<QString, QImage> cache(8);
    const QString key = QStringLiteral("%1x%2 %3 %4 %5")
                            .arg(pill.width())
                            .arg(pill.height())
                            .arg(style.colors.value(1).rgba(), 0, 16)
                            .arg(style.opaque)
                            .arg(PixelGrid::key(*at));
    QImage* image = cache.object(key);
    if (!image) {
        const double s = at->scale;
        image = new QImage(
            QSize(static_cast<int>(std::ceil(at->offset.x() + (pill.width() + margin) * s)) + 1,
                  static_cast<int>(std::ceil(at->offset.y() + (pill.height() + margin) * s)) + 1),
            QImage::Format_ARGB32_Premultiplied);
        image->fill(Qt::transparent);
        QPainter p(image);
        p.translate(at->offset);
        p.scale(s, s);
        paintGlowAndFill(p, QRectF(QPointF(0, 0), pill.size()), style, s);
        p.end();
        cache.insert(key, image);
    }
    PixelGrid::blit(painter, *at, *image);
}

void paintBorder(QPainter& painter, const QRectF& pill, const Style& style)
{
    const double w = style.borderWidth;
    const auto at = PixelGrid::place(painter, pill.topLeft(), 1);
    if (!at) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF inner = pill.adjusted(w / 2, w / 2, -w / 2, -w / 2);
        QPen pen(QBrush(sweep(pill.center(), style.spin, style.colors)), w);
        painter.setOpacity(painter.opacity() * style.borderOpacity);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(capsule(inner));
        painter.restore();
        return;
    }
    // The gradient turns every frame; its pixels are coloured by looking up their direction.
    const std::shared_ptr<const Ring> ring = ringFor(pill.size(), w, *at);
    const std::array<QRgb, ringSteps> table = sweepTable(style.colors);
    const double turned = std::fmod(style.spin, 360.0);
    const int shift =
        static_cast<int>(std::lround((turned < 0 ? turned + 360 : turned) * ringSteps / 360)) %
        ringSteps;
    const int opacity =
        static_cast<int>(std::lround(painter.opacity() * style.borderOpacity * 256));
    QImage image(ring->size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    for (std::size_t i = 0; i < ring->index.size(); ++i) {
        const QRgb c = table[(ring->angle[i] - shift + ringSteps) % ringSteps];
        const int a = ring->coverage[i] * opacity >> 8;
        bits[ring->index[i]] = qRgba(qRed(c) * a / 255, qGreen(c) * a / 255, qBlue(c) * a / 255, a);
    }
    painter.save();
    painter.setOpacity(1);
    PixelGrid::blit(painter, *at, image);
    painter.restore();
}

} // namespace PillSurface
