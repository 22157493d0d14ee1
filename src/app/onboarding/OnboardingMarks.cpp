/*
 * Paints small pixmaps in code or takes them from the icon theme, at a size given in logical
 * pixels. The painted ones start from canvas(), a transparent pixmap scaled for the screen, so the
 * drawing code uses logical coordinates alone. Shapes are fractions of the size, so one routine
 * serves a 16-pixel row mark and a 56-pixel one. Nothing is cached but the one-time resource
 * registration.
 */
#include "app/onboarding/OnboardingMarks.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

// Resources of a static library must be registered by hand, from the global namespace.
static void registerOnboardingResources()
{
    Q_INIT_RESOURCE(onboarding);
}

namespace {

QPixmap canvas(int size)
{
    // With size 16 and a ratio of 2 the pixmap holds 32 by 32 pixels, yet painters still work in 0
    // to 16. A new pixmap's content is undefined, hence the transparent fill.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

namespace OnboardingMarks {

QPixmap check(int size)
{
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x34, 0xc7, 0x59));
    p.drawEllipse(QRectF(0, 0, size, size));
    QPen pen(Qt::white, size / 9.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(size * 0.28, size * 0.52);
    tick.lineTo(size * 0.44, size * 0.68);
    tick.lineTo(size * 0.73, size * 0.35);
    p.drawPath(tick);
    return pixmap;
}

QPixmap warning(int size)
{
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(size / 2.0, size * 0.06);
    triangle.lineTo(size * 0.97, size * 0.92);
    triangle.lineTo(size * 0.03, size * 0.92);
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0x95, 0x00));
    p.drawPath(triangle);
    p.setPen(QPen(Qt::white, size / 9.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(size / 2.0, size * 0.36), QPointF(size / 2.0, size * 0.62));
    // A point drawn with a round-capped pen is a disc as wide as the pen, which makes the dot of
    // the exclamation mark.
    p.drawPoint(QPointF(size / 2.0, size * 0.78));
    return pixmap;
}

QPixmap appIcon(int size, const QColor& accent)
{
    const QIcon own = QGuiApplication::windowIcon();
    if (!own.isNull())
        return own.pixmap(size, size);
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, accent.lighter(125));
    fill.setColorAt(1, accent.darker(115));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(size * 0.04, size * 0.04, size * 0.92, size * 0.92), size * 0.22,
                      size * 0.22);
    const qreal u = size / 24.0; // drawn on a 24-unit grid
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(9 * u, 4.5 * u, 6 * u, 10 * u), 3 * u, 3 * u);
    QPen pen(Qt::white, 1.6 * u, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: from 180 degrees
    // over another 180 is the lower half, ending where the stem starts at 17.5.
    p.drawArc(QRectF(6.5 * u, 7.5 * u, 11 * u, 10 * u), 180 * 16, 180 * 16);
    p.drawLine(QPointF(12 * u, 17.5 * u), QPointF(12 * u, 20 * u));
    return pixmap;
}

QPixmap themed(const QString& name, const QString& ownIcon, const QColor& color, int size)
{
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name).pixmap(size, size);
    // The static initialiser runs once, at the first fallback, and must come before the resource
    // path is opened.
    static const bool registered = [] {
        registerOnboardingResources();
        return true;
    }();
    Q_UNUSED(registered);
    // Ours are outlines in one grey; the colour replaces it where they are drawn.
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    QIcon(ownIcon).paint(&p, QRect(0, 0, size, size));
    // SourceIn keeps the alpha already painted and takes only the colour from the fill, so it
    // needs the transparent canvas.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRect(0, 0, size, size), color);
    return pixmap;
}

} // namespace OnboardingMarks
