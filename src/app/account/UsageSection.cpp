/*
 * Shows the account state's usage figures in a group box. The constructor lays out the rows once;
 * after that each change signal runs update(), which reads the state afresh and decides which rows
 * to fill and show.
 */
#include "app/account/UsageSection.h"

#include "app/account/AccountState.h"
#include "app/shell/PlainText.h"
#include "app/shell/StringsBundle.h"

#include <QFormLayout>
#include <QLabel>
#include <QLocale>

UsageSection::UsageSection(AccountState& state, QWidget* parent)
    : QGroupBox(localized("usage.title"), parent)
    , m_state(state)
    , m_weekLabel(PlainText::label(localized("usage.week")))
    , m_week(PlainText::label())
    , m_monthLabel(PlainText::label(localized("usage.month")))
    , m_month(PlainText::label())
    , m_typed(PlainText::label())
{
    setObjectName(QStringLiteral("usage"));
    m_week->setObjectName(QStringLiteral("usageWeek"));
    m_month->setObjectName(QStringLiteral("usageMonth"));
    m_typed->setObjectName(QStringLiteral("usageTyped"));
    m_typed->setWordWrap(true);
    m_typed->setForegroundRole(QPalette::PlaceholderText);
    auto* form = new QFormLayout(this);
    form->addRow(m_weekLabel, m_week);
    form->addRow(m_monthLabel, m_month);
    form->addRow(m_typed);
    connect(&m_state, &AccountState::changed, this, &UsageSection::update);
    // This class's update() hides QWidget::update(), so the call refills the labels instead of
    // asking for a repaint. It comes after addRow() has given the labels a parent, since showing a
    // parentless widget opens it as a window.
    update();
}

QString UsageSection::value(const UsageStats::Period& period)
{
    return localizedCount("usage.value", period.count, period.minutes());
}

void UsageSection::update()
{
    const std::optional<UsageStats>& stats = m_state.stats();
    const qint64 typed = m_state.typedChars();
    // Without stats, 0 typed characters hide the whole box, while 5 leave just the typed line.
    setVisible(stats || typed >= 1);
    for (QLabel* label : {m_weekLabel, m_week, m_monthLabel, m_month})
        label->setVisible(stats.has_value());
    if (stats) {
        m_week->setText(value(stats->week));
        m_month->setText(value(stats->month));
    }
    m_typed->setVisible(typed >= 1);
    m_typed->setText(localizedCount("usage.typed", typed));
}
