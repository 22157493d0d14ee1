#pragma once
// Rows of the insertion history as the history tests set them up, and the history's items in
// a built menu.
#include "core/history/InsertionHistory.h"

#include <QAction>
#include <QDateTime>
#include <QList>
#include <QMenu>
#include <QUuid>

namespace testenv {

// Row n: "text n", its raw "raw n", polished and inserted, n seconds before the date.
inline HistoryEntry historyRow(int n,
                               QDateTime date = QDateTime(QDate(2025, 3, 4), QTime(9, 0), Qt::UTC))
{
    return HistoryEntry{QUuid::createUuid(),
                        QStringLiteral("text %1").arg(n),
                        QStringLiteral("raw %1").arg(n),
                        true,
                        date.addSecs(-n),
                        true};
}

// The bytes of history.json holding the rows.
inline QByteArray historyFileOf(const QList<HistoryEntry>& rows)
{
    return *InsertionHistory(true, rows).fileData();
}

// The items of the history submenu, the first item of the menu; none without one.
inline QList<QAction*> historySubmenuItems(QMenu& menu)
{
    const QList<QAction*> items = menu.actions();
    if (items.isEmpty() || !items.first()->menu())
        return {};
    return items.first()->menu()->actions();
}

} // namespace testenv
