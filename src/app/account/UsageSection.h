#pragma once
// The usage part of the account form: the service's figures for this week and this month
// and the characters this computer inserted this month. Hidden while there is nothing to
// show; it draws what the account state holds and has no state of its own.
#include "core/account/Usage.h"

#include <QGroupBox>

class AccountState;
class QLabel;

class UsageSection : public QGroupBox
{
    Q_OBJECT
public:
    explicit UsageSection(AccountState& state, QWidget* parent = nullptr);

    // "usage.value" with the period's minutes and count.
    static QString value(const UsageStats::Period& period);

private:
    void update();

    AccountState& m_state;
    QLabel* m_weekLabel;
    QLabel* m_week;
    QLabel* m_monthLabel;
    QLabel* m_month;
    QLabel* m_typed;
};
