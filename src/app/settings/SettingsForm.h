#pragma once
// The pieces the panes' grouped forms are made of: a section box, and the hint and message
// lines under a control.
#include <QIcon>
#include <QString>
#include <QStyle>

class QGridLayout;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace SettingsForm {

// The pane's own layout inside a frameless scroll area that fills the widget and scrolls only
// up and down; the pane's sections go into the returned layout.
QVBoxLayout* scrollingPane(QWidget* owner);
// A group of rows with an optional header; rows go into the returned layout.
QVBoxLayout* section(QVBoxLayout* pane, const QString& header = {});
// Rows of a label before a field, added to a section's rows: the labels share one column, so
// the fields all start at one edge.
QGridLayout* fields(QVBoxLayout* rows);
// A row of such a grid, with an optional line beneath it (a hint) under label and field.
void addField(QGridLayout* grid, QLabel* label, QWidget* field, QWidget* below = nullptr);
// A caption-size line in the secondary colour, wrapping.
QLabel* hint(const QString& text, QWidget* parent = nullptr);
// The desktop theme's icon of that name, or the style's own where the theme has none, so an
// icon is never missing.
QIcon icon(const char* themeName, QStyle::StandardPixmap fallback);
// A caption-size line with an icon in front, in the given colour ("green", "red").
QWidget* notice(const QString& text, const QIcon& icon, const char* colour,
                QWidget* parent = nullptr);

} // namespace SettingsForm
