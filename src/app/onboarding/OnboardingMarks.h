#pragma once
// The small marks of the first-run window, drawn here so that they look the same on every
// icon theme: the green check of a granted permission or a successful dictation, the orange
// warning triangle, and the icons of the permission rows.
#include <QColor>
#include <QPixmap>
#include <QString>

namespace OnboardingMarks {

QPixmap check(int size);
QPixmap warning(int size);
// The application's icon; where it has none, its mark: a microphone on the accent colour.
QPixmap appIcon(int size, const QColor& accent);
// The theme's icon of that name; where the theme has none, our own (a resource path), drawn
// in the colour.
QPixmap themed(const QString& name, const QString& ownIcon, const QColor& color, int size);

} // namespace OnboardingMarks
