/*
 * Checks how a spoken command's action is carried out on the last inserted text. run() turns an
 * edit into one call on the control and reports whether it took effect, presses Enter through a
 * callback if the setting allows it, and returns no outcome for actions it does not handle. A
 * recording control stands in for the real one, logging calls and giving a preset answer.
 * lastTextToSend() is checked separately for its length limit.
 */
#include "core/text/LastInsertionCommands.h"

#include "RecordingLastInsertion.h"

#include <gtest/gtest.h>

using LastInsertionCommands::Outcome;

namespace {

using RecordingControl = RecordingLastInsertion;

CommandAction act(auto c)
{
    return CommandAction{c};
}

} // namespace

TEST(LastInsertionCommands, EditsGoThroughTheControl)
{
    const QString korean = QString::fromUtf8("안녕하세요, 여러분");
    const struct
    {
        CommandAction action;
        // The call the control must log. Empty replacement text is still passed on, giving
        // "replaceLast:", and the optional second value does not show in the log.
        QString call;
    } cases[] = {
        {act(CommandAction::ReplaceLast{"new words", std::nullopt}), "replaceLast:new words"},
        {act(CommandAction::ReplaceLast{korean, QStringLiteral("ko")}), "replaceLast:" + korean},
        {act(CommandAction::ReplaceLast{"", QStringLiteral("en")}), "replaceLast:"},
        {act(CommandAction::RevertLast{}), "revertLast"},
        {act(CommandAction::DeleteLast{}), "deleteLast"},
        {act(CommandAction::UndoEdit{}), "undoEdit"},
    };
    for (const auto& c : cases) {
        for (const bool answer : {true, false}) {
            RecordingControl control;
            control.answer = answer;
            int presses = 0;
            // The control's answer picks the outcome: true gives done, false gives nothingToEdit.
            // The call is logged once in both cases, and Enter is not pressed.
            EXPECT_EQ(LastInsertionCommands::run(c.action, &control, true, [&] { ++presses; }),
                      answer ? Outcome::done : Outcome::nothingToEdit)
                << c.call.toStdString();
            EXPECT_EQ(control.calls, QStringList{c.call});
            EXPECT_EQ(presses, 0);
        }
        EXPECT_EQ(LastInsertionCommands::run(c.action, nullptr, true, [] {}),
                  Outcome::nothingToEdit)
            << c.call.toStdString();
    }
}

TEST(LastInsertionCommands, EnterNeedsOnlyTheSetting)
{
    RecordingControl control;
    int presses = 0;
    const auto press = [&] { ++presses; };
    const CommandAction enter = act(CommandAction::PressEnter{});

    EXPECT_EQ(LastInsertionCommands::run(enter, nullptr, true, press), Outcome::done);
    EXPECT_EQ(presses, 1);
    // The setting is what blocks Enter; a null control did not stop it above. The press count must
    // stay at 1 from the first run.
    EXPECT_EQ(LastInsertionCommands::run(enter, nullptr, false, press), Outcome::enterDisabled);
    EXPECT_EQ(LastInsertionCommands::run(enter, &control, false, press), Outcome::enterDisabled);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(control.calls.isEmpty());
}

TEST(LastInsertionCommands, OtherActionsAreLeftToTheCaller)
{
    const CommandAction others[] = {
        act(CommandAction::InsertNewline{}),   act(CommandAction::SetMode{DictationMode::daily}),
        act(CommandAction::SetAutoMode{true}), act(CommandAction::SetPolish{false}),
        act(CommandAction::Unknown{}),
    };
    for (const auto& action : others) {
        RecordingControl control;
        int presses = 0;
        // An empty optional tells the caller to handle the action itself, which differs from
        // nothingToEdit, where the action was taken on but had no effect.
        EXPECT_EQ(LastInsertionCommands::run(action, &control, true, [&] { ++presses; }),
                  std::nullopt);
        EXPECT_TRUE(control.calls.isEmpty());
        EXPECT_EQ(presses, 0);
    }
}

TEST(LastInsertionCommands, LastTextIsSentWholeOrNotAtAll)
{
    const struct
    {
        std::optional<QString> lastText;
        std::optional<QString> sent;
    } cases[] = {
        {QStringLiteral("Hello"), QStringLiteral("Hello")},
        {QString(4000, QLatin1Char('x')), QString(4000, QLatin1Char('x'))},
        {QString(4001, QLatin1Char('x')), std::nullopt},
        // 2000 emoji are 4000 UTF-16 units; one more is too many
        {QString::fromUtf8("\U0001F600").repeated(2000),
         QString::fromUtf8("\U0001F600").repeated(2000)},
        {QString::fromUtf8("\U0001F600").repeated(2000) + "x", std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        RecordingControl control;
        control.text = c.lastText;
        // Text over 4000 units gives nothing instead of a shortened piece. An empty string is
        // treated like no text.
        EXPECT_EQ(LastInsertionCommands::lastTextToSend(&control), c.sent)
            << (c.lastText ? c.lastText->size() : -1);
    }
    EXPECT_EQ(LastInsertionCommands::lastTextToSend(nullptr), std::nullopt);
}
