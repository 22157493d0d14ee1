#include "app/settings/SettingsTabBar.h"

#include <QFontMetrics>
#include <QIcon>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>
#include <QStylePainter>

#include <algorithm>

namespace {

constexpr int iconSide = 24;
constexpr int narrowest = 40;  // two Korean syllables would make a tab hardly wider than its icon
constexpr int sidePadding = 6; // left and right of the wider of icon and name
constexpr int endPadding = 5;  // above the icon and below the name
constexpr int gap = 3;         // between the icon and the name

} // namespace

SettingsTabBar::SettingsTabBar(QWidget* parent)
    : QTabBar(parent)
{
    setIconSize(QSize(iconSide, iconSide));
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    setExpanding(false);
    setDrawBase(true);
}

QSize SettingsTabBar::tabSizeHint(int index) const
{
    const QFontMetrics metrics(font());
    const int width = std::max(metrics.horizontalAdvance(tabText(index)), narrowest);
    return {width + 2 * sidePadding, endPadding + iconSide + gap + metrics.height() + endPadding};
}

QSize SettingsTabBar::minimumTabSizeHint(int index) const
{
    // Never narrower than the name: a name cut short is what this bar is for avoiding.
    return tabSizeHint(index);
}

void SettingsTabBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab option;
        initStyleOption(&option, i);
        // The shape only; the icon and the name are laid out below, one above the other.
        option.text.clear();
        option.icon = QIcon();
        painter.drawControl(QStyle::CE_TabBarTabShape, option);

        const QRect area = option.rect;
        const QFontMetrics metrics(font());
        const bool current = i == currentIndex();
        const QRect iconRect(area.center().x() - iconSide / 2 + 1, area.top() + endPadding,
                             iconSide, iconSide);
        const QIcon::Mode mode = !isTabEnabled(i) ? QIcon::Disabled
                                 : current        ? QIcon::Active
                                                  : QIcon::Normal;
        tabIcon(i).paint(&painter, iconRect, Qt::AlignCenter, mode);
        const QRect textRect(area.left(), iconRect.bottom() + 1 + gap, area.width(),
                             metrics.height());
        painter.drawItemText(textRect, Qt::AlignHCenter | Qt::AlignTop, option.palette,
                             isTabEnabled(i), tabText(i), QPalette::WindowText);
        if (current && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = textRect.adjusted(sidePadding / 2, 0, -sidePadding / 2, 0);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
}

SettingsTabs::SettingsTabs(QWidget* parent)
    : QTabWidget(parent)
{
    setTabBar(new SettingsTabBar(this));
}
