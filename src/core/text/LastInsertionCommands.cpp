/*
 * Maps spoken commands to calls on the last insertion's control and turns their true or false
 * answers into outcomes. It also decides which last text may accompany a command session.
 */
#include "core/text/LastInsertionCommands.h"

namespace LastInsertionCommands {
namespace {

Outcome outcome(bool changed)
{
    return changed ? Outcome::done : Outcome::nothingToEdit;
}

} // namespace

std::optional<QString> lastTextToSend(const LastInsertionControl* control)
{
    if (!control)
        return std::nullopt;
    std::optional<QString> text = control->lastText();
    // A text of exactly 4000 units still goes out; one of 4001 is withheld.
    if (!text || text->isEmpty() || text->size() > maxLastText)
        return std::nullopt;
    return text;
}

std::optional<Outcome> run(const CommandAction& action, LastInsertionControl* control,
                           bool enterEnabled, const std::function<void()>& pressEnter)
{
    if (action.is<CommandAction::PressEnter>()) {
        if (!enterEnabled)
            return Outcome::enterDisabled;
        // An empty callback is skipped, since calling an empty std::function throws; the outcome
        // is still done.
        if (pressEnter)
            pressEnter();
        return Outcome::done;
    }
    const bool needsControl =
        action.is<CommandAction::ReplaceLast>() || action.is<CommandAction::RevertLast>() ||
        action.is<CommandAction::DeleteLast>() || action.is<CommandAction::UndoEdit>();
    // Comes before the null check, so actions handled elsewhere yield nothing even without a
    // control.
    if (!needsControl)
        return std::nullopt;
    if (!control)
        return Outcome::nothingToEdit;
    if (const auto* replace = action.get<CommandAction::ReplaceLast>())
        return outcome(control->replaceLast(replace->text));
    if (action.is<CommandAction::RevertLast>())
        return outcome(control->revertLast());
    if (action.is<CommandAction::DeleteLast>())
        return outcome(control->deleteLast());
    // Only UndoEdit can get here. An action added to needsControl without a branch above would run
    // as an undo.
    return outcome(control->undoEdit());
}

} // namespace LastInsertionCommands
