// The dictation road where the desktop lends its keyboard only when asked (a Wayland
// session's remote keyboard): the question comes at the first dictation that needs it, a
// notice says beforehand what the desktop's window is for, the result waits for the answer,
// and a refusal keeps the text as missing accessibility does.
#include "app/dictation/DictationFlow.h"
#include "app/shell/StringsBundle.h"

#include "DictationRig.h"
#include "FakeRemoteKeyboard.h"

#include <gtest/gtest.h>

namespace {

using State = RemoteKeyboard::State;

struct KeyboardFlowTest : DictationRig
{
    FakeRemoteKeyboard remote;
    const RunningApp editor{42, QStringLiteral("org.gnome.TextEditor"),
                            QStringLiteral("Text Editor")};
    const RunningApp question{77, QStringLiteral("xdg-desktop-portal-gnome"), {}};

    void SetUp() override
    {
        DictationRig::SetUp();
        keyboard = &remote;
        frontApp.front = editor;
    }
    // A dictation whose result has come; answers whether it got that far.
    bool dictate(DictationFlow& d, const QString& text = QStringLiteral("Hello."))
    {
        answer({Step::awaitType("stop"),
                Step::text(QStringLiteral(R"({"type":"final","text":"%1"})").arg(text)),
                Step::close(1000)});
        const int before = history.rows.size() + remote.requests + keys.presses.size();
        d.handle(Action::start(holdBinding(), SessionKind::dictation));
        d.handle(Action::stop());
        return testenv::waitFor([&] {
            return history.rows.size() + remote.requests + keys.presses.size() > before ||
                   d.status().kind != Kind::processing;
        });
    }
    QString askNotice() const
    {
        return "notice:" + localized("typing.askNotice") +
               ":1:" + QString::number(DictationFlow::keyboardNoticeSeconds);
    }
};

} // namespace

TEST_F(KeyboardFlowTest, AskedAtTheFirstDictationThePasteWaitsForTheAnswerAndTheApplication)
{
    DictationFlow& d = make();
    EXPECT_EQ(remote.requests, 0); // never at launch
    EXPECT_TRUE(localized("typing.askNotice").contains("Allow remote interaction"));

    ASSERT_TRUE(dictate(d));
    EXPECT_EQ(remote.requests, 1);
    EXPECT_EQ(remote.current, State::asking);
    EXPECT_TRUE(overlay.calls.contains(askNotice())) << overlay.calls.join('|').toStdString();
    EXPECT_TRUE(announcer.posted.contains(localized("typing.askNotice")));
    // While the question is up the result waits: nothing pasted, nothing kept yet.
    EXPECT_EQ(d.status().kind, Kind::processing);
    EXPECT_TRUE(keys.presses.isEmpty());
    EXPECT_TRUE(history.rows.isEmpty());

    // The desktop's window has the focus when the user grants: the paste waits for the
    // application the text was dictated into.
    frontApp.front = question;
    remote.answer(State::granted);
    testenv::pumpFor(200);
    EXPECT_TRUE(keys.presses.isEmpty());
    EXPECT_EQ(d.status().kind, Kind::processing);

    frontApp.front = editor;
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    EXPECT_EQ(keys.presses.size(), 1);
    EXPECT_EQ(clipboard.text(), " Hello.");
    ASSERT_EQ(history.rows.size(), 1);
    EXPECT_TRUE(history.rows[0].inserted);

    // Granted once, later dictations paste at once without a word.
    overlay.calls.clear();
    ASSERT_TRUE(dictate(d, QStringLiteral("Again.")));
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    EXPECT_EQ(remote.requests, 1);
    EXPECT_FALSE(overlay.calls.contains(askNotice()));
    EXPECT_EQ(keys.presses.size(), 2);
}

TEST_F(KeyboardFlowTest, ADeclinedKeyboardKeepsTheTextAsMissingAccessibilityDoes)
{
    DictationFlow& d = make();
    ASSERT_TRUE(dictate(d));
    ASSERT_EQ(remote.current, State::asking);
    remote.answer(State::declined);

    ASSERT_TRUE(waitForStatus(d, Kind::error));
    EXPECT_EQ(d.status().text, localized("typing.declined"));
    EXPECT_TRUE(overlay.calls.contains("error:" + localized("typing.declined")));
    EXPECT_TRUE(announcer.posted.contains(localized("typing.declined")));
    ASSERT_EQ(history.rows.size(), 1);
    EXPECT_FALSE(history.rows[0].inserted);
    EXPECT_EQ(clipboard.text(), "Hello."); // for the user to paste, without the spacing
    EXPECT_TRUE(keys.presses.isEmpty());
    // Nothing to do with the desktop's accessibility: no settings page opens.
    EXPECT_TRUE(permissions.opened.isEmpty());

    // The next dictation that needs the keyboard asks again.
    d.clearError();
    ASSERT_TRUE(dictate(d, QStringLiteral("Again.")));
    EXPECT_EQ(remote.requests, 2);
}

// A password field refuses the text whether typing is granted or not: no question for it. A
// refused question would have put the secret on the clipboard and into the history.
TEST_F(KeyboardFlowTest, APasswordFieldIsRefusedWithoutAQuestion)
{
    accessibility.focusedRole = Accessibility::Role::passwordText;
    clipboard.setText(QStringLiteral("mine"));
    DictationFlow& d = make();
    ASSERT_TRUE(dictate(d, QStringLiteral("secret")));
    ASSERT_TRUE(waitForStatus(d, Kind::error));
    EXPECT_EQ(remote.requests, 0);
    EXPECT_FALSE(overlay.calls.contains(askNotice()));
    EXPECT_EQ(d.status().text, localized("hist.savedSecure"));
    ASSERT_EQ(history.rows.size(), 1);
    EXPECT_TRUE(history.rows[0].secret);
    EXPECT_EQ(clipboard.text(), "mine");
    EXPECT_TRUE(keys.presses.isEmpty());
}

TEST_F(KeyboardFlowTest, APasteGoesOutAfterTheBoundWhenTheApplicationDoesNotComeBack)
{
    refocusMs = 300;
    DictationFlow& d = make();
    ASSERT_TRUE(dictate(d));
    frontApp.front = question;
    remote.answer(State::granted);
    ASSERT_TRUE(waitForStatus(d, Kind::idle, 3000));
    EXPECT_EQ(keys.presses.size(), 1);
    EXPECT_TRUE(history.rows.value(0).inserted);
}

// A desktop that lends its keyboard without a question gets no notice; one with no keyboard
// to lend at all keeps the text as a refusal does, without asking.
TEST_F(KeyboardFlowTest, DesktopsThatDoNotAskOrCannotLend)
{
    remote.asks = false;
    DictationFlow& d = make();
    ASSERT_TRUE(dictate(d));
    EXPECT_EQ(remote.requests, 1);
    EXPECT_FALSE(overlay.calls.contains(askNotice()));
    remote.answer(State::granted);
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    EXPECT_EQ(keys.presses.size(), 1);

    remote.current = State::unavailable;
    ASSERT_TRUE(dictate(d, QStringLiteral("Again.")));
    ASSERT_TRUE(waitForStatus(d, Kind::error));
    EXPECT_EQ(remote.requests, 1);
    EXPECT_EQ(d.status().text, localized("typing.declined"));
    EXPECT_EQ(clipboard.text(), "Again.");
    EXPECT_EQ(keys.presses.size(), 1);
}
