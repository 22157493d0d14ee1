// The history's menu items: the rows newest first with their raw transcripts, and choices
// that act only once the menu has closed, on a manual clock.
#include "app/history/HistoryMenu.h"
#include "app/shell/StringsBundle.h"

#include "HistoryRows.h"
#include "ManualClock.h"
#include "TestEnv.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Collects what the menu's signals report, so a test can trigger an item, move the clock and
// compare. Time stands still until advance() is called. The history and the clock are handed to
// historyMenu, so they must be declared before it.
struct Menu : ::testing::Test
{
    InsertionHistory history{true, {}};
    ManualClock clock;
    HistoryMenu historyMenu{history, clock};
    QList<std::pair<QString, QString>> typed; // (text, raw) of each choice, when it acts
    int reverts = 0;

    void SetUp() override
    {
        QObject::connect(&historyMenu, &HistoryMenu::typeAgainChosen,
                         [this](const QString& text, const QString& raw) {
                             typed.append({text, raw});
                         });
        QObject::connect(&historyMenu, &HistoryMenu::revertChosen, [this] { ++reverts; });
    }

    void add(const QString& text, const QString& raw, bool inserted)
    {
        // A row counts as polished when its two texts differ, so a test makes an unpolished row by
        // passing the same text twice.
        history.add(
            HistoryEntry{QUuid::createUuid(), text, raw, text != raw, clock.now(), inserted});
    }
};

} // namespace

TEST_F(Menu, TheMenuListsRowsNewestFirstWithTheirRawTexts)
{
    const QString long41 = QString(41, u'x');
    add("first line\n\nthird & last", "first line third and last", true);
    add(long41, long41, false);
    add("Polished.", "polished", true);

    QMenu menu;
    historyMenu.addItems(&menu, std::nullopt, false);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions().at(0)->text(), localized("hist.menu"));
    const QList<QAction*> items = testenv::historySubmenuItems(menu);

    struct Item
    {
        QString text;
        QString toolTip;
        bool enabled;
    };
    // The 41 letters become 39 and an ellipsis, 40 characters in all, while the tooltip keeps the
    // full text.
    const QString cut = QString(39, u'x') + QChar(0x2026);
    // Three rows give five items, since the row whose raw text equals its text has no raw item. In
    // a label the line breaks become one blank and the ampersand is doubled, because Qt reads a
    // single one as a shortcut mark; the tooltip keeps the text as it was.
    const QList<Item> expected{
        {localized("hist.menuHint"), "", false},
        {"", "", true}, // separator
        {"Polished.", "Polished.", true},
        {localized("hist.rawItem", "polished"), "polished", true},
        {localized("hist.notInserted", cut), long41, true}, // its raw equals its text
        {"first line third && last", "first line\n\nthird & last", true},
        {localized("hist.rawItem", "first line third and last"), "first line third and last", true},
    };
    ASSERT_EQ(items.size(), expected.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->isSeparator(), i == 1);
        if (i == 1)
            continue;
        EXPECT_EQ(items[i]->text(), expected[i].text);
        // An empty expected tooltip stands for an action with none set, for which QAction returns
        // its text.
        EXPECT_EQ(items[i]->toolTip(),
                  expected[i].toolTip.isEmpty() ? items[i]->text() : expected[i].toolTip);
        EXPECT_EQ(items[i]->isEnabled(), expected[i].enabled);
    }

    // Rebuilding the tray menu clears it; the submenu goes with its item.
    QPointer<QMenu> submenu = menu.actions().first()->menu();
    menu.clear();
    // The deletion may wait for the event loop, so the test allows it up to a second.
    testenv::waitFor([&] { return submenu.isNull(); }, 1000);
    EXPECT_TRUE(submenu.isNull());
}

TEST_F(Menu, AChoiceActsOnceTheMenuHasClosedAndOnlyForARowStillThere)
{
    add("Hello.", "hello", true);
    QMenu menu;
    historyMenu.addItems(&menu, std::nullopt, true);
    const QList<QAction*> items = testenv::historySubmenuItems(menu);
    // The hint, the separator, the row's text and its raw text, which fixes the indexes 2 and 3
    // used below.
    ASSERT_EQ(items.size(), 4);
    const double delay = HistoryMenu::actionDelayMs / 1000.0;

    items[2]->trigger();
    // One millisecond short of the delay nothing may be typed; the next millisecond completes it.
    clock.advance(delay - 0.001);
    EXPECT_TRUE(typed.isEmpty()); // the menu may still hold the focus
    clock.advance(0.001);
    EXPECT_EQ(typed, (QList<std::pair<QString, QString>>{{"Hello.", "hello"}}));

    items[3]->trigger(); // the raw transcript
    // Two choices are now waiting at once, and a single advance must carry out both.
    menu.actions().at(1)->trigger();
    clock.advance(delay);
    EXPECT_EQ(typed.last(), (std::pair<QString, QString>{"hello", "hello"}));
    EXPECT_EQ(reverts, 1);

    // A row that left the history since the menu was built types nothing.
    history.clear();
    // The menu was not rebuilt, so its item can still be triggered. The row is looked for in the
    // history, and as it is gone the count stays at two.
    items[2]->trigger();
    clock.advance(delay);
    EXPECT_EQ(typed.size(), 2);
}

// The QMenu and its items outlive the HistoryMenu that filled them, as do the callbacks already
// handed to the clock.
TEST_F(Menu, AChoiceStillPendingWhenTheMenuGoesDoesNothing)
{
    add("Hello.", "hello", true);
    QMenu menu;
    int typedLater = 0;
    {
        HistoryMenu shortLived(history, clock);
        QObject::connect(&shortLived, &HistoryMenu::typeAgainChosen, [&] { ++typedLater; });
        shortLived.addItems(&menu, std::nullopt, true);
        testenv::historySubmenuItems(menu).at(2)->trigger();
        menu.actions().at(1)->trigger();
    }
    // Destroying the HistoryMenu does not take its callbacks off the clock. They still run when
    // time moves on, so they must notice that their owner is gone.
    EXPECT_EQ(clock.pendingCount(), 2);
    clock.advance(HistoryMenu::actionDelayMs / 1000.0);
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_EQ(typedLater, 0);
}
