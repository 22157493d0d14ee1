#include "app/settings/SegmentedPicker.h"

#include "app/shell/PlainText.h"
#include "app/shell/StringsBundle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

SegmentedPicker::SegmentedPicker(const QString& title, const QStringList& options, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setAccessibleName(title);
    PlainText::setToolTip(this, title);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group->setExclusive(true);
    // The chosen segment in the selection colours, which every light and dark palette sets
    // apart; a pressed-in button alone can be hard to tell in a dark one.
    setStyleSheet(QStringLiteral("QPushButton:checked { background-color: palette(highlight);"
                                 " color: palette(highlighted-text); border: 1px solid"
                                 " palette(highlight); border-radius: 3px; padding: 3px 6px; }"));
    for (int i = 0; i < options.size(); ++i) {
        auto* button = new QPushButton(options[i]);
        button->setCheckable(true);
        button->setAccessibleName(localized("settings.segment", title, options[i]));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    // Toggled, not clicked: a screen reader's toggle action flips a button without a click.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            Q_EMIT chosen(id);
    });
}

int SegmentedPicker::current() const
{
    return m_group->checkedId();
}

void SegmentedPicker::setCurrent(int index)
{
    const QSignalBlocker blocker(m_group);
    if (QAbstractButton* button = m_group->button(index))
        button->setChecked(true);
}
