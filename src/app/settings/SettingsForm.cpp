/*
 * Free functions that build the widgets and layouts of a settings pane and keep no state between
 * calls. A pane's vertical layout goes to section, whose returned rows take controls directly or
 * through a grid from fields, filled by addField. Layouts passed in adopt what is added to them,
 * whereas hint and notice hand back a widget that the caller must still place.
 */
#include "app/settings/SettingsForm.h"

#include "app/shell/PlainText.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace SettingsForm {

QVBoxLayout* scrollingPane(QWidget* owner)
{
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so with the horizontal bar off, wrapping labels
    // break to fit.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    // The scroll area paints its viewport and content in the window colour, where the tab
    // widget around gives the panes that do not scroll its own: let the tab's show through,
    // so every pane has one background.
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the content's background filling on.
    content->setAutoFillBackground(false);
    return new QVBoxLayout(content);
}

QVBoxLayout* section(QVBoxLayout* pane, const QString& header)
{
    auto* box = new QGroupBox(header);
    auto* rows = new QVBoxLayout(box);
    rows->setSpacing(4);
    pane->addWidget(box);
    return rows;
}

QGridLayout* fields(QVBoxLayout* rows)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    // Takes over the section's spacing, so grid rows sit as close together as the rows around
    // them.
    grid->setVerticalSpacing(rows->spacing());
    grid->setColumnStretch(1, 1);
    rows->addLayout(grid);
    return grid;
}

void addField(QGridLayout* grid, QLabel* label, QWidget* field, QWidget* below)
{
    // A new QGridLayout already counts one row, so the first field lands in row 1. With a line
    // below it, that field takes rows 1 and 2, and the next starts at 3.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    if (below)
        grid->addWidget(below, row + 1, 0, 1, 2);
}

QLabel* hint(const QString& text, QWidget* parent)
{
    auto* label = PlainText::label(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    // A 10 pt label font becomes 8.5 pt.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QIcon icon(const char* themeName, QStyle::StandardPixmap fallback)
{
    const QString name = QLatin1String(themeName);
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QApplication::style()->standardIcon(fallback);
}

QWidget* notice(const QString& text, const QIcon& iconImage, const char* colour, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = PlainText::label({}, row);
    const int size = row->style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(iconImage.pixmap(size, size));
    icon->setAccessibleName(QString());
    auto* label = PlainText::label(text, row);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
    layout->addWidget(icon);
    layout->addWidget(label, 1);
    row->setAccessibleName(text);
    return row;
}

} // namespace SettingsForm
