#include "app/onboarding/OnboardingMarks.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap canvas(int size)
{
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
    p.drawArc(QRectF(6.5 * u, 7.5 * u, 11 * u, 10 * u), 180 * 16, 180 * 16);
    p.drawLine(QPointF(12 * u, 17.5 * u), QPointF(12 * u, 20 * u));
    return pixmap;
}

QPixmap themed(const QString& name, const QColor& color, int size)
{
    const QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull())
        return icon.pixmap(size, size);
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(size * 0.2, size * 0.2, size * 0.6, size * 0.6));
    return pixmap;
}

} // namespace OnboardingMarks
