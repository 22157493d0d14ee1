/*
 * Maps a dictation status to an icon and a tool tip for the tray. A status picks a glyph, a
 * symbolic icon name and a string key together; the named icon is tried first, and the drawn glyph
 * fills in when there is no name or it resolves to nothing. Drawn icons are kept in a table that
 * lasts for the process, so a glyph is painted once in all its sizes.
 */
#include "app/menu/StatusIcon.h"

#include "app/shell/AppIcons.h"
#include "app/shell/StringsBundle.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace {

enum class Glyph { mic, micFill, micSlash, waveform, warning };

// The status icons, drawn at run time so they need no image plugin and stay sharp.
QIcon drawIcon(Glyph glyph)
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        // A new pixmap holds undefined pixels, so it has to be cleared before anything is drawn on
        // it.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // All shapes below are given on a 24 by 24 grid. At size 48 the factor is 2 and the 1.8
        // pen becomes 3.6 pixels wide; at 16 it is about 1.2.
        p.scale(size / 24.0, size / 24.0);
        const QColor ink = glyph == Glyph::micFill ? QColor(QStringLiteral("#e0312b"))
                                                   : QColor(QStringLiteral("#4a4a4a"));
        QPen pen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (glyph == Glyph::waveform) {
            p.setPen(pen);
            // Six bars centred on y = 12, at x = 4 to 20 in steps of 3.2. The third, 16 high, runs
            // from y = 4 to 20.
            const double heights[] = {4, 10, 16, 8, 13, 6};
            for (int i = 0; i < 6; ++i) {
                const double x = 4 + i * 3.2;
                p.drawLine(QPointF(x, 12 - heights[i] / 2), QPointF(x, 12 + heights[i] / 2));
            }
        } else if (glyph == Glyph::warning) {
            p.setPen(pen);
            QPainterPath triangle;
            triangle.moveTo(12, 3);
            triangle.lineTo(21.5, 20);
            triangle.lineTo(2.5, 20);
            triangle.closeSubpath();
            p.drawPath(triangle);
            p.drawLine(QPointF(12, 9), QPointF(12, 14));
            // A single point drawn with the round-capped pen comes out as a dot 1.8 units wide.
            p.drawPoint(QPointF(12, 17));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            if (glyph == Glyph::micFill)
                p.drawRoundedRect(QRectF(8.5, 2, 7, 12.5), 3.5, 3.5);
            else {
                // The outline is set half a unit inside the filled shape, because the pen adds 0.9
                // on the outer side of the path.
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(9, 2.5, 6, 11.5), 3, 3);
            }
            // The filled shape leaves the painter with no pen and a solid brush. Both are set
            // again, or the cup would be filled instead of stroked.
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            QPainterPath cup;
            cup.moveTo(5.5, 10.5);
            // The curve is lowest at its middle, y = 16.875, and its stroke reaches 17.775, so the
            // stem that starts at 17.3 joins it without a gap.
            cup.cubicTo(5.5, 19, 18.5, 19, 18.5, 10.5);
            p.drawPath(cup);
            p.drawLine(QPointF(12, 17.3), QPointF(12, 21));
            p.drawLine(QPointF(8.5, 21.2), QPointF(15.5, 21.2));
            if (glyph == Glyph::micSlash)
                p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
        }
        // Painting has to end before the pixmap is copied into the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Drawn once each: the icon changes with every status change.
QIcon statusIcon(Glyph glyph)
{
    // Pixmaps need a running GUI application, so the first call must come after it has been
    // created.
    static QHash<int, QIcon> drawn;
    auto it = drawn.find(int(glyph));
    if (it == drawn.end())
        it = drawn.insert(int(glyph), drawIcon(glyph));
    return *it;
}

} // namespace

void StatusIcon::show(QSystemTrayIcon& tray, DictationFlow::Status::Kind status,
                      bool needsAttention)
{
    using Kind = DictationFlow::Status::Kind;
    // A symbolic icon by name follows the panel: hosts recolour it to their text colour, and
    // read its pixels where they have no icon theme. Recording keeps its red picture.
    Glyph glyph = Glyph::mic;
    // The starting values are those of plain idle, so the idle case changes them only when
    // attention is needed.
    const char* symbolic = "ombrix-idle-symbolic";
    const char* key = "icon.idle";
    switch (status) {
    case Kind::processing:
        glyph = Glyph::waveform;
        symbolic = "ombrix-processing-symbolic";
        key = "icon.processing";
        break;
    case Kind::recording:
        glyph = Glyph::micFill;
        symbolic = nullptr;
        key = "icon.recording";
        break;
    case Kind::error:
        glyph = Glyph::warning;
        symbolic = "ombrix-error-symbolic";
        key = "icon.error";
        break;
    case Kind::idle:
        if (needsAttention) {
            glyph = Glyph::micSlash;
            symbolic = "ombrix-attention-symbolic";
            key = "icon.attention";
        }
        break;
    }
    // A null name, as for recording, gives a null icon and so leads to the drawn glyph, just like
    // a name that cannot be resolved.
    const QIcon named = symbolic ? AppIcons::icon(symbolic) : QIcon();
    tray.setIcon(named.isNull() ? statusIcon(glyph) : named);
    tray.setToolTip(localized(key));
}
