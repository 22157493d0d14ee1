/*
 * Loads an SVG icon from the library's resources, puts the tint into its source text and
 * rasterises it at device resolution.
 */
#include "app/account/AccountMarks.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPalette>

// Resources of a static library must be registered by hand, from the global namespace.
static void registerAccountResources()
{
    Q_INIT_RESOURCE(account);
}

namespace AccountMarks {

QPixmap pixmap(const QString& name, int size, qreal dpr, const QColor& tint)
{
    // The static initialiser registers the resources on the first call only, before the first file
    // is opened.
    static const bool registered = [] {
        registerAccountResources();
        return true;
    }();
    Q_UNUSED(registered);
    QFile file(QStringLiteral(":/account/icons/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // Only colours written as #000 in the SVG take the tint; its alpha is dropped.
    svg.replace("#000", tint.name(QColor::HexRgb).toLatin1());
    QBuffer buffer(&svg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    // Size 16 at ratio 1.5 gives 24 pixels, still shown as 16 logical ones.
    const int pixels = qRound(size * dpr);
    reader.setScaledSize(QSize(pixels, pixels));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(dpr);
    return result;
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

} // namespace AccountMarks
