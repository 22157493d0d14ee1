/*
 * Draws one line of text centred on a rounded plate and derives the widget's size from that same
 * text. capFont() feeds both the measuring in sizeHint() and the drawing in paintEvent(), so the
 * two agree. A new text or font calls updateGeometry(), which makes a layout ask for the size
 * again.
 */
#include "app/shell/KeyCap.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double padH = 8;
constexpr double padV = 3;
constexpr double radius = 5;
constexpr double border = 1;

} // namespace

KeyCap::KeyCap(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void KeyCap::setText(const QString& text)
{
    // An equal text returns early, sparing a layout pass and a repaint.
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QFont KeyCap::capFont() const
{
    QFont f = font();
    f.setWeight(QFont::Medium);
    return f;
}

QSize KeyCap::sizeHint() const
{
    const QFontMetricsF fm(capFont());
    // Rounded up, as a widget's size is whole pixels and rounding down could clip: a text 20.3
    // wide needs 20.3 + 16 = 36.3, so 37.
    return QSize(static_cast<int>(std::ceil(fm.horizontalAdvance(m_text) + 2 * padH)),
                 static_cast<int>(std::ceil(fm.height() + 2 * padV)));
}

void KeyCap::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void KeyCap::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(plate, radius, radius);
    // The control background is the palette's base (the field colour); the separator is the
    // text colour faded far back, so both follow the palette's light or dark scheme.
    p.fillPath(shape, palette().color(QPalette::Base));
    QColor separator = palette().color(QPalette::WindowText);
    separator.setAlphaF(0.22f);
    // A stroke lies half on each side of its path. Moved in by 0.5, the 1-wide line stays wholly
    // inside the widget, and the radius becomes 4.5 to keep the corners concentric.
    const QRectF edge = plate.adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath outline;
    outline.addRoundedRect(edge, radius - border / 2, radius - border / 2);
    QPen pen(separator, border);
    pen.setJoinStyle(Qt::MiterJoin);
    p.strokePath(outline, pen);

    p.setFont(capFont());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(plate, Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
