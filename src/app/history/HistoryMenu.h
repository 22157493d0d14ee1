#pragma once
// The history's part of the tray menu: a submenu with one item per row that types its text
// again and, when its raw transcript differs, a second item below it that types the raw
// transcript; then the revert item. A choice acts a moment after the menu closes, once the
// focus is back in the application that should receive the keys.
#include "core/history/InsertionHistory.h"
#include "core/shortcuts/Shortcut.h"
#include "platform/Clock.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QAction;
class QMenu;

class HistoryMenu : public QObject
{
    Q_OBJECT
public:
    static constexpr int actionDelayMs = 200;
    static constexpr qsizetype titleLength = 40;

    // The rows are read from `history` when the menu is built and again when a row is
    // chosen; both outlive the menu.
    HistoryMenu(const InsertionHistory& history, Clock& clock, QObject* parent = nullptr);

    // Appends the submenu and the revert item, for a tray menu being built. The revert item
    // names the shortcut when there is one and is enabled when `canRevert`.
    void addItems(QMenu* menu, const std::optional<Shortcut>& revertShortcut, bool canRevert);

Q_SIGNALS:
    // actionDelayMs after a row's item was chosen: the text to type and the row's raw
    // transcript. A row gone from the history by the time it is chosen types nothing.
    void typeAgainChosen(const QString& text, const QString& raw);
    // actionDelayMs after the revert item was chosen.
    void revertChosen();

private:
    void chooseRow(const QAction* item, bool raw);
    void later(std::function<void()> action);

    const InsertionHistory& m_history;
    Clock& m_clock;
};
