// The status menu over a dictation flow with recording doubles: its header follows the flow,
// its copy item hands the last result to the clipboard, and its mode items follow the last
// application in front.
#include "app/menu/StatusMenu.h"
#include "app/shell/AppIcons.h"
#include "app/shell/Links.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include "DictationRig.h"
#include "TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the tray menu against a scripted gateway and reads the outcome back from its actions. A
// test queues the gateway's reply with answer(), builds the flow with make(), attaches a menu
// through makeMenu(), and then sends start and stop actions to the flow. The reply has to be
// queued before the start that uses it. What the menu shows is checked either right after an
// explicit rebuild() or by polling, where the menu is expected to refresh itself. Items come and
// go between rebuilds, so the tests look them up anew by object name, position or data instead of
// keeping pointers.
class MenuTest : public DictationRig
{
protected:
    // Dereferences made, so make() has to run first. The returned menu is a local of the test body
    // and is therefore destroyed before the fixture's history, clipboard and front-app double that
    // it was given.
    std::unique_ptr<StatusMenu> makeMenu(DictationFlow& flow)
    {
        return std::make_unique<StatusMenu>(flow, made->accountState, made->permissions, &history,
                                            clipboard, frontApp);
    }
    // Leaves the flow in the error state for the caller to work with. A failed ASSERT in here
    // returns only from this helper, so the calling test carries on and fails at its own checks.
    void failWithAnErrorFrame(DictationFlow& d)
    {
        // The error frame waits for the client's stop, so the session fails after recording and
        // not during it. Close code 1000 is a normal WebSocket closure, which leaves the frame as
        // the cause of the failure.
        answer({Step::awaitType("stop"),
                Step::text(R"({"type":"error","code":"overloaded","message":"busy"})"),
                Step::close(1000)});
        d.handle(Action::start(holdBinding(), SessionKind::dictation));
        d.handle(Action::stop());
        ASSERT_TRUE(waitForStatus(d, Kind::error));
    }
};

TEST_F(MenuTest, MenuShowsTheStatusAndCopiesTheLastResult)
{
    // The raw text differs from the final text, so the clipboard check below can tell which of the
    // two was copied.
    answer({Step::awaitType("stop"), Step::text(R"({"type":"final","text":"Copied.","raw":"c"})"),
            Step::close(1000)});
    DictationFlow& d = make();
    auto menu = makeMenu(d);
    menu->rebuild();
    const auto header = [&] { return menu->actions().first()->text(); };
    // Returns null when the item is missing, hence the ASSERT before the first dereference.
    const auto copyItem = [&] { return menu->findChild<QAction*>(QStringLiteral("copyResult")); };
    EXPECT_EQ(header(), localized("status.ready", StatusMenu::shortcutHint()));
    ASSERT_TRUE(copyItem());
    EXPECT_FALSE(copyItem()->isEnabled());
    EXPECT_EQ(copyItem()->toolTip(), localized("menu.copyEmpty"));

    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    menu->rebuild();
    EXPECT_EQ(header(), localized("status.recordingHold"));
    d.handle(Action::stop());
    ASSERT_TRUE(waitForStatus(d, Kind::idle));

    // A failure after a success: the header turns to the error, yet the copy item must still offer
    // "Copied." from the earlier session.
    failWithAnErrorFrame(d);
    menu->rebuild();
    EXPECT_EQ(header(), localized("fail.failed"));
    ASSERT_TRUE(copyItem()->isEnabled());
    copyItem()->trigger();
    EXPECT_EQ(clipboard.text(), "Copied.");
    EXPECT_EQ(d.status().kind, Kind::idle); // copying clears the error
}

TEST_F(MenuTest, MenuStaysCurrentWithoutOpeningAndOffersTheRawTextAsItsOwnItem)
{
    answer({Step::awaitType("stop"),
            Step::text(R"({"type":"final","text":"Polished text.","raw":"polished text"})"),
            Step::close(1000)});
    DictationFlow& d = make();
    auto menu = makeMenu(d);
    // The only explicit rebuild in this test. Each later change has to reach the menu through its
    // own refresh.
    menu->rebuild();
    const auto header = [&] { return menu->actions().first()->text(); };
    const auto item = [&](const char* name) {
        return menu->findChild<QAction*>(QString::fromLatin1(name));
    };
    // No result exists yet, so there is no raw text to offer. Unlike the copy item, which stays
    // but is disabled, this one is absent.
    EXPECT_FALSE(item("copyRaw"));

    // No aboutToShow: a host reading the exported layout finds today's status.
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    // Polled, because the refresh may come after handle() has returned.
    ASSERT_TRUE(testenv::waitFor([&] { return header() == localized("status.recordingHold"); }));
    d.handle(Action::stop());
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    // The flow being idle does not prove that the menu has caught up, so the new item is awaited
    // separately.
    ASSERT_TRUE(testenv::waitFor([&] { return item("copyRaw") != nullptr; }));
    EXPECT_EQ(header(), localized("status.ready", StatusMenu::shortcutHint()));
    EXPECT_EQ(item("copyRaw")->text(), localized("menu.copyRaw"));
    EXPECT_TRUE(header().contains("Ctrl+Super")); // the default toggle chord, named as on Linux
    item("copyRaw")->trigger();
    EXPECT_EQ(clipboard.text(), "polished text");
    item("copyResult")->trigger();
    EXPECT_EQ(clipboard.text(), "Polished text.");
    // Copying must not use up the result: once the deferred rebuild has run, the raw item has to
    // be there still.
    testenv::pumpFor(20); // the rebuild after the item's signal
    EXPECT_TRUE(item("copyRaw"));

    // A result whose raw text is the same has no raw item.
    answer({Step::awaitType("stop"), Step::text(R"({"type":"final","text":"Same.","raw":"Same."})"),
            Step::close(1000)});
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    d.handle(Action::stop());
    // Waits for the new tooltip rather than for idle. Before that rebuild the menu still holds the
    // previous result's raw item, and the next check would fail too early.
    ASSERT_TRUE(testenv::waitFor([&] { return item("copyResult")->toolTip() == "Same."; }));
    EXPECT_FALSE(item("copyRaw"));
}

TEST_F(MenuTest, TheGatewaysTextIsShownAsWrittenInTheCopyItemsToolTips)
{
    // Text that Qt would take for markup, as the gateway may send it back.
    answer({Step::awaitType("stop"),
            Step::text(R"({"type":"final","text":"<b>bold</b>","raw":"<i>raw</i>"})"),
            Step::close(1000)});
    DictationFlow& d = make();
    auto menu = makeMenu(d);
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    d.handle(Action::stop());
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    menu->rebuild();
    // What a tooltip shows: the rendered form of a text Qt takes for markup.
    const auto shown = [](const QString& tip) {
        // An unescaped "<b>bold</b>" would count as markup here and render as "bold", failing the
        // comparison. Only a tooltip that escapes the text comes back with its tags visible.
        if (!Qt::mightBeRichText(tip))
            return tip;
        QTextDocument document;
        document.setHtml(tip);
        return document.toPlainText();
    };
    const auto tip = [&](const char* name) {
        QAction* item = menu->findChild<QAction*>(QString::fromLatin1(name));
        // A missing item yields an empty string, so the comparison fails instead of dereferencing
        // null.
        return item ? shown(item->toolTip()) : QString();
    };
    EXPECT_EQ(tip("copyResult"), "<b>bold</b>");
    EXPECT_EQ(tip("copyRaw"), "<i>raw</i>");
}

TEST_F(MenuTest, OpeningRebuildsAndClosingClearsAnError)
{
    DictationFlow& d = make();
    auto menu = makeMenu(d);
    failWithAnErrorFrame(d);
    int rebuilds = 0;
    // Connected after the failure, so rebuilds caused by the session itself are not counted.
    QObject::connect(menu.get(), &StatusMenu::rebuilt, [&] { ++rebuilds; });
    // Emitted by hand, so no window is needed. The count is read straight afterwards without
    // running the event loop, which means the rebuild has to happen inside the signal.
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(menu->actions().first()->text(), localized("fail.failed"));
    // Hiding the menu dismisses the error as copying does, and the overlay has to be told as well:
    // its last recorded call is the dismissal.
    Q_EMIT menu->aboutToHide();
    EXPECT_EQ(d.status().kind, Kind::idle);
    EXPECT_EQ(overlay.calls.last(), "finish:dismissed");
}

TEST_F(MenuTest, ModeItemsFollowTheLastOtherApplication)
{
    DictationFlow& d = make();
    auto menu = makeMenu(d);
    QStringList applied;
    menu->applyMode = [&](const CommandAction& action, const std::optional<FrontApp>& app) {
        // get() gives null when the action is not a SetMode, which is recorded as "auto". Each
        // entry reads mode, colon, bundle ID, with "-" for no application.
        const auto* setMode = action.get<CommandAction::SetMode>();
        applied << (setMode ? toRaw(setMode->mode) : QStringLiteral("auto")) + u':' +
                       (app ? app->bundleID : QStringLiteral("-"));
        return QString();
    };
    menu->followFrontApplication();
    const RunningApp editor{4100, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text")};
    // The order matters: the editor comes first and this process second, so a menu that accepted
    // its own activation would end up with "ombrix" as the last application.
    Q_EMIT frontApp.applicationActivated(editor);
    Q_EMIT frontApp.applicationActivated(
        RunningApp{QCoreApplication::applicationPid(), QStringLiteral("ombrix"), {}});
    ASSERT_TRUE(menu->lastExternalApp());
    EXPECT_EQ(menu->lastExternalApp()->bundleID, editor.bundleID); // this process is no front app

    menu->rebuild();
    QStringList titles;
    for (QAction* a : menu->actions())
        titles << a->text();
    EXPECT_TRUE(titles.contains(localized("menu.modeForApp", QStringLiteral("Text"))));
    // A mode chosen with auto mode on is for that application; with auto mode off for none.
    const auto choose = [&](const char* mode) {
        // Mode items are found by the mode name in their data(), which does not depend on the
        // translated title.
        for (QAction* a : menu->actions())
            if (a->data() == QLatin1String(mode))
                a->trigger();
    };
    choose("daily");
    // Switched off after the items were built and with no rebuild() call here. The second choice
    // must still go to no application, giving "dev:-" after "daily:org.gnome.TextEditor".
    Settings::autoModeEnabled.set(false);
    choose("dev");
    EXPECT_EQ(applied, (QStringList{"daily:" + editor.bundleID, "dev:-"}));
}

TEST_F(MenuTest, FnWarningItemShowsWhileADictationShortcutUsesFnAndOpensTheKeyboardSettings)
{
    const auto fnItem = [](StatusMenu& menu) {
        // Direct children only, so an item of the same name inside a submenu would not satisfy the
        // test.
        return menu.findChild<QAction*>("fnWarning", Qt::FindDirectChildrenOnly);
    };
    // The rig's shortcuts have no Fn; the command shortcut never counts.
    DictationFlow& d = make();
    auto menu = makeMenu(d);
    menu->rebuild();
    EXPECT_FALSE(fnItem(*menu));

    Settings::shortcutBindings.set(
        {ShortcutBinding{QUuid::createUuid(), Shortcut(40, ModifierKeys::fn), TriggerMode::hold}});
    menu->rebuild();
    ASSERT_TRUE(fnItem(*menu));
    EXPECT_EQ(fnItem(*menu)->text(), localized("menu.fnWarning", localized("fn.systemDefault")));
    EXPECT_TRUE(fnItem(*menu)->isEnabled());
    fnItem(*menu)->trigger();
    // The whole list is compared, so the trigger must have opened the keyboard pane exactly once
    // and nothing else.
    EXPECT_EQ(permissions.opened, QList{SystemPermissions::Pane::keyboard});

    // Where the desktop has no keyboard settings program the warning stays, leading nowhere.
    permissions.unavailable.append(SystemPermissions::Pane::keyboard);
    menu->rebuild();
    ASSERT_TRUE(fnItem(*menu));
    EXPECT_FALSE(fnItem(*menu)->isEnabled());
}

TEST_F(MenuTest, AShortcutTheDesktopRefusedIsWarnedOfAndLeadsToTheShortcutsPane)
{
    DictationFlow& d = make();
    auto menu = makeMenu(d);
    QList<Shortcut> refused;
    // Captures the list by reference, so the test changes what the menu is told just by assigning
    // to refused.
    menu->refusedShortcuts = [&] { return refused; };
    std::optional<SettingsTab> opened;
    menu->onOpenSettings = [&](std::optional<SettingsTab> tab) { opened = tab; };
    const auto item = [&] {
        return menu->findChild<QAction*>("shortcutRefused", Qt::FindDirectChildrenOnly);
    };
    menu->rebuild();
    EXPECT_FALSE(item());

    refused = {Shortcut(ModifierKeys{ModifierKeys::leftControl, ModifierKeys::leftCommand})};
    // Only announces the change. The menu asks refusedShortcuts again and rebuilds by itself,
    // possibly later, hence the wait of up to 2000 ms.
    menu->refusedShortcutsChanged();
    ASSERT_TRUE(testenv::waitFor([&] { return item() != nullptr; }, 2000));
    EXPECT_EQ(item()->text(), localized("menu.shortcutRefused", refused.first().label(true)));
    item()->trigger();
    // Fails as well if the callback never ran or was given no tab, since an empty optional equals
    // no tab.
    EXPECT_EQ(opened, SettingsTab::shortcuts);

    refused.clear();
    menu->rebuild();
    EXPECT_FALSE(item());
}

TEST_F(MenuTest, AccountItemsFollowTheSignIn)
{
    DictationFlow& d = make();
    auto menu = makeMenu(d);
    int opened = 0;
    menu->onOpenAccount = [&] { ++opened; };
    const auto item = [&](const char* name) {
        return menu->findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    };

    // No email means signed out. The menu then offers the sign-in item in place of the name and
    // account items.
    made->accountState.setSignedInEmail(std::nullopt);
    menu->rebuild();
    ASSERT_TRUE(item("signIn"));
    EXPECT_EQ(item("signIn")->text(), localized("menu.signIn"));
    EXPECT_FALSE(item("accountName"));
    item("signIn")->trigger();
    EXPECT_EQ(opened, 1);

    made->accountState.setSignedInEmail(QStringLiteral("ana@example.com"));
    menu->rebuild();
    EXPECT_FALSE(item("signIn"));
    ASSERT_TRUE(item("accountName") && item("account"));
    EXPECT_EQ(item("accountName")->text(), "ana@example.com");
    EXPECT_FALSE(item("accountName")->isEnabled());
    EXPECT_FALSE(item("tokensUnsaved"));
    // Shares onOpenAccount with the sign-in item, so the same counter goes from 1 to 2.
    item("account")->trigger();
    EXPECT_EQ(opened, 2);

    // A sign-in the keyring did not keep says that it ends when the application quits, also
    // in a menu a tray host reads without opening it.
    made->accountState.setTokensUnsaved(true);
    ASSERT_TRUE(testenv::waitFor([&] { return item("tokensUnsaved") != nullptr; }));
    EXPECT_EQ(item("tokensUnsaved")->text(), localized("menu.tokensUnsaved"));
    EXPECT_FALSE(item("tokensUnsaved")->isEnabled());
    const QList<QAction*> actions = menu->actions();
    // The notice has to stand directly under the account name it qualifies.
    EXPECT_EQ(actions.indexOf(item("tokensUnsaved")), actions.indexOf(item("accountName")) + 1);
}

// While the agent waits for an approval, allow and deny follow the header; they answer it.
TEST_F(MenuTest, ApprovalItemsFollowTheHeaderWhileAQuestionWaits)
{
    DictationFlow& d = make();
    auto menu = makeMenu(d);
    // Three states: no value means nothing is waiting, an empty string is a question without a
    // summary, and other text is the summary to show.
    std::optional<QString> pending;
    QList<HandoffApproval::Answer> answers;
    menu->pendingApproval = [&] { return pending; };
    menu->onApprovalAnswer = [&](HandoffApproval::Answer answer) { answers << answer; };
    const auto titles = [&] {
        // Rebuilds before reading, so each call reflects the current value of pending.
        menu->rebuild();
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    const QStringList idle = titles();
    EXPECT_FALSE(idle.contains(localized("menu.handoffAllow")));

    // A question without a summary: the fixed items alone.
    pending = QString();
    const QStringList asking = titles();
    EXPECT_EQ(asking.mid(0, 4), (QStringList{idle.first(), "-", localized("menu.handoffAllow"),
                                             localized("menu.handoffDeny")}));
    // Everything after the header must match the idle menu, so the approval items are inserted
    // without displacing or dropping others.
    EXPECT_EQ(asking.mid(4), idle.mid(1));
    // What the answer lets run stands above them, disabled, cut as the prompt cuts it.
    pending = QStringLiteral("rm -rf build — ") + QString(80, u'd');
    const QStringList described = titles();
    // The prefix is 15 characters long; with 44 of the 80 d's and the ellipsis the title comes to
    // 60 characters, cut from 95.
    EXPECT_EQ(described.mid(0, 5),
              (QStringList{idle.first(), "-",
                           QStringLiteral("rm -rf build — ") + QString(44, u'd') + QChar(0x2026),
                           localized("menu.handoffAllow"), localized("menu.handoffDeny")}));
    EXPECT_EQ(described.mid(5), idle.mid(1));
    EXPECT_FALSE(menu->findChild<QAction*>("handoffSummary")->isEnabled());
    menu->findChild<QAction*>("handoffAllow", Qt::FindDirectChildrenOnly)->trigger();
    menu->findChild<QAction*>("handoffDeny", Qt::FindDirectChildrenOnly)->trigger();
    EXPECT_EQ(answers, (QList{HandoffApproval::Answer::allow, HandoffApproval::Answer::deny}));
}

} // namespace

TEST_F(MenuTest, SuggestionsItemShowsWhileOneMoreTermFitsAndOpensTheDictionary)
{
    DictationFlow& d = make();
    auto menu = makeMenu(d);
    std::optional<SettingsTab> opened;
    menu->onOpenSettings = [&](std::optional<SettingsTab> tab) { opened = tab; };
    qsizetype count = 3;
    menu->suggestionCount = [&] { return count; };
    const auto item = [&] { return menu->findChild<QAction*>(QStringLiteral("vocabSuggest")); };
    const auto listOf = [](int n) {
        QList<UserVocabEntry> list;
        for (int i = 0; i < n; ++i)
            list << UserVocabEntry{QStringLiteral("term%1").arg(i), {}};
        return list;
    };

    struct Case
    {
        qsizetype suggestions;
        int entries;
        bool shown;
    };
    // With 49 entries one more term fits; with 50 the dictionary is full and the item goes,
    // although 3 suggestions wait. Without suggestions it is hidden even when the dictionary is
    // empty.
    for (const Case& c : {Case{3, 49, true}, Case{3, 50, false}, Case{0, 0, false}}) {
        count = c.suggestions;
        Settings::userVocab.set(listOf(c.entries));
        menu->rebuild();
        EXPECT_EQ(item() != nullptr, c.shown) << c.suggestions << " " << c.entries;
    }
    // The last case left no suggestions and an empty dictionary, so both are set again to bring
    // the item back.
    count = 3;
    Settings::userVocab.set(listOf(49));
    menu->rebuild();
    ASSERT_TRUE(item());
    EXPECT_EQ(item()->text(), localized("menu.vocabSuggest", 3));
    item()->trigger();
    EXPECT_EQ(opened, SettingsTab::dictionary);
}

// The About box carries the application's icon, not the information glyph, and a version with
// its build number.
TEST_F(MenuTest, AboutShowsOurIconAndTheVersion)
{
    AppIcons::applyToApplication(); // as the application's launch does
    DictationFlow& d = make();
    auto menu = makeMenu(d);
    menu->rebuild();
    QAction* about = nullptr;
    // Searches recursively, so the item is found by its title even if it sits in a submenu.
    for (QAction* action : menu->findChildren<QAction*>())
        if (action->text() == localized("menu.about"))
            about = action;
    ASSERT_TRUE(about);
    QImage icon;
    QString text;
    QTimer poll;
    // The trigger below does not return while the box is open, so this timer, fired by the box's
    // own event loop, has to read the contents and then close it. Without accept() the test would
    // hang.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible()) {
                icon = box->iconPixmap().toImage();
                text = box->text();
                box->accept();
            }
        }
    });
    poll.start(20);
    about->trigger();
    poll.stop();
    EXPECT_TRUE(text.contains(Links::version())) << text.toStdString();
    // Stays null if no visible box was ever found, and the pixel reads below need a real image.
    ASSERT_FALSE(icon.isNull());
    // Our icon is rendered at the box's icon size so that the centres are comparable. Each centre
    // is taken from its own image, as a pixmap may come out smaller than requested.
    const QImage ours = QApplication::windowIcon().pixmap(icon.size()).toImage();
    EXPECT_EQ(icon.pixel(icon.width() / 2, icon.height() / 2),
              ours.pixel(ours.width() / 2, ours.height() / 2));
    // Two fully transparent centres would also compare equal, so the pixel has to be a painted
    // one.
    EXPECT_NE(qAlpha(icon.pixel(icon.width() / 2, icon.height() / 2)), 0);
}
