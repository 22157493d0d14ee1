/*
 * Builds the history's tray menu items and turns a click into a delayed signal. Each row item
 * carries its row's id; a click looks that id up in the live history, copies the texts and emits
 * them after the delay. The revert item takes the same delay but carries no data, leaving the
 * receiver of the signal to do the revert.
 */
#include "app/history/HistoryMenu.h"

#include "app/shell/PlainText.h"
#include "app/shell/StringsBundle.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace {

// A title that shows "&" as it is instead of taking it for a menu accelerator.
QString menuText(const QString& title)
{
    // "Q&A" becomes "Q&&A", which the menu shows as "Q&A".
    QString escaped = title;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

std::optional<QUuid> rowId(const QAction* item)
{
    // Nothing for a missing item, for data that is no id and for a null id, so the caller has one
    // case to handle.
    if (!item || !item->data().canConvert<QUuid>())
        return std::nullopt;
    const QUuid id = item->data().value<QUuid>();
    if (id.isNull())
        return std::nullopt;
    return id;
}

} // namespace

HistoryMenu::HistoryMenu(const InsertionHistory& history, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_history(history)
    , m_clock(clock)
{}

void HistoryMenu::addItems(QMenu* menu, const std::optional<Shortcut>& revertShortcut,
                           bool canRevert)
{
    auto* item = new QAction(localized("hist.menu"), menu);
    auto* submenu = new QMenu;
    submenu->setToolTipsVisible(true);
    item->setMenu(submenu);
    // The shell clears its menu before each rebuild, which deletes the item; the submenu
    // has no parent and goes with it.
    connect(item, &QObject::destroyed, submenu, [submenu] { delete submenu; });

    const QList<HistoryEntry>& rows = m_history.entries();
    if (rows.isEmpty()) {
        submenu->addAction(localized("menu.copyEmpty"))->setEnabled(false);
    } else {
        submenu->addAction(localized("hist.menuHint"))->setEnabled(false);
        submenu->addSeparator();
        for (const HistoryEntry& row : rows) {
            QString title = InsertionHistory::menuTitle(row.text, titleLength);
            // The marker goes on after the text was shortened to titleLength, so it is never cut
            // off itself.
            if (!row.inserted)
                title = localized("hist.notInserted", title);
            // Escaped last: shortening after this could split a doubled "&" and leave a single one
            // behind.
            QAction* main = submenu->addAction(menuText(title));
            // The id, not an index or a pointer: rows can be added or dropped while the menu is
            // open, and the id still finds the right one or none.
            main->setData(QVariant::fromValue(row.id));
            PlainText::setToolTip(main, row.text);
            connect(main, &QAction::triggered, this, [this, main] { chooseRow(main, false); });
            // The raw transcript as a second item; where it equals the text it would only
            // repeat the item above.
            if (row.raw != row.text) {
                QAction* raw = submenu->addAction(menuText(
                    localized("hist.rawItem", InsertionHistory::menuTitle(row.raw, titleLength))));
                raw->setData(QVariant::fromValue(row.id));
                PlainText::setToolTip(raw, row.raw);
                connect(raw, &QAction::triggered, this, [this, raw] { chooseRow(raw, true); });
            }
        }
    }
    menu->addAction(item);

    const QString revertTitle = revertShortcut
                                    ? localized("hist.revertWithKey", revertShortcut->label(true))
                                    : localized("hist.revert");
    auto* revert = new QAction(revertTitle, menu);
    // Fixed when the menu is built; it does not follow later changes while the menu is open.
    revert->setEnabled(canRevert);
    connect(revert, &QAction::triggered, this,
            [this] { later([this] { Q_EMIT revertChosen(); }); });
    menu->addAction(revert);
}

void HistoryMenu::chooseRow(const QAction* item, bool raw)
{
    const std::optional<QUuid> id = rowId(item);
    if (!id)
        return;
    const QList<HistoryEntry>& rows = m_history.entries();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const HistoryEntry& e) { return e.id == *id; });
    if (row == rows.end())
        return;
    // Copied before the delay, because the row can leave the history before the action fires. The
    // raw transcript is sent along for both items; for the raw item the two strings are equal.
    const QString text = raw ? row->raw : row->text;
    const QString rowRaw = row->raw;
    later([this, text, rowRaw] { Q_EMIT typeAgainChosen(text, rowRaw); });
}

// Scheduled actions are never cancelled: one that fires after the menu went does nothing.
void HistoryMenu::later(std::function<void()> action)
{
    // The clock takes seconds: 200 / 1000.0 is 0.2, where an integer division would give 0 and no
    // delay. The actions capture a bare `this`, so the guarded pointer is checked before one runs.
    m_clock.after(actionDelayMs / 1000.0,
                  [self = QPointer<HistoryMenu>(this), action = std::move(action)] {
                      if (self)
                          action();
                  });
}
