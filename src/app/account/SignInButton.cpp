/*
 * Draws a provider's sign-in button entirely by itself, with fixed colours per provider and for
 * light or dark windows. The colours are chosen anew at each paint, so a changed palette needs no
 * stored state to be updated.
 */
#include "app/account/SignInButton.h"

#include "app/account/AccountMarks.h"
#include "app/shell/StringsBundle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

SignInButton::SignInButton(AuthProvider provider, QWidget* parent)
    : QPushButton(parent)
    , m_provider(provider)
{
    setText(localized(provider == AuthProvider::apple ? "account.apple" : "account.google"));
    setObjectName(QStringLiteral("signIn-") + toRaw(provider));
    setCursor(Qt::PointingHandCursor);
    // Comes after setText(), because the size hint depends on the caption.
    setFixedSize(sizeHint());
}

SignInButton::Colours SignInButton::colours(AuthProvider provider, bool dark)
{
    if (provider == AuthProvider::apple) {
        // A black button on light windows, a white one on dark windows.
        if (dark)
            return {Qt::white, Qt::white, Qt::black};
        return {Qt::black, Qt::black, Qt::white};
    }
    if (dark)
        return {QColor(19, 19, 20), QColor(142, 145, 143), QColor(227, 227, 227)};
    return {Qt::white, QColor(116, 119, 117), QColor(31, 31, 31)};
}

void SignInButton::paintEvent(QPaintEvent*)
{
    const Colours c = colours(m_provider, AccountMarks::isDark(palette()));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 1-pixel border lies wholly inside the frame.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 6, 6);
    QColor fill = c.fill;
    // A light fill is darkened while pressed and a dark one goes the other way: (19, 19, 20) rises
    // to a value of about 28.
    if (isDown())
        fill = fill.lightness() > 128 ? fill.darker(112) : fill.lighter(140);
    p.fillPath(shape, fill);
    p.setPen(QPen(c.border, 1));
    p.drawPath(shape);

    QFont font = this->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    p.setFont(font);
    const int markSize = 18;
    const int gap = 10;
    const QPixmap mark = AccountMarks::pixmap(
        m_provider == AuthProvider::apple ? QStringLiteral("apple") : QStringLiteral("google"),
        markSize, devicePixelRatioF(), c.caption);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    // With a caption of 130 in a button 200 wide, the row is 130 + 18 + 10 = 158, so the mark
    // starts at 21 and the caption at 49. Without a mark the caption alone is centred.
    const int rowWidth = textWidth + (mark.isNull() ? 0 : markSize + gap);
    int x = (width() - rowWidth) / 2;
    if (!mark.isNull()) {
        p.drawPixmap(x, (height() - markSize) / 2, mark);
        x += markSize + gap;
    }
    p.setPen(c.caption);
    p.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());

    // The base class paints nothing here, so keyboard focus has to be drawn by hand, inset to keep
    // the 2-pixel ring inside the button.
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    }
}
