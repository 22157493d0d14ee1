#pragma once
// The marks of the account pane, drawn from the pane's own icons: the providers' marks and
// the notice and error symbols, one-colour marks tinted to the colour asked for.
#include <QColor>
#include <QPixmap>
#include <QString>

namespace AccountMarks {

// The icon ":/account/icons/<name>.svg" at `size` logical pixels for the given device pixel
// ratio; `tint` replaces the icon's black. A null pixmap when the icon cannot be read.
QPixmap pixmap(const QString& name, int size, qreal dpr, const QColor& tint = Qt::black);

// Whether a palette is a dark one: its window is darker than its text.
bool isDark(const QPalette& palette);

} // namespace AccountMarks
