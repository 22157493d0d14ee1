/*
 * Answers questions about a voice command without running it or keeping state: whether it needs
 * accessibility, which message key reports its outcome, and how it reads as plain text. Each
 * function picks its answer by the action's type, and an action it does not list gets the fallback
 * at the end.
 */
#include "core/commands/CommandRules.h"

#include "core/common/RawText.h"

namespace CommandRules {

bool needsAccessibility(const CommandAction& action, bool enterEnabled)
{
    using A = CommandAction;
    if (action.is<A::PressEnter>())
        return enterEnabled;
    // An action missing from this list answers false, so a new one that needs accessibility must
    // be added here.
    return action.is<A::ReplaceLast>() || action.is<A::DeleteLast>() ||
           action.is<A::InsertNewline>() || action.is<A::RevertLast>() || action.is<A::UndoEdit>();
}

const char* lastInsertionKey(const CommandAction& action, LastInsertionCommands::Outcome outcome)
{
    using A = CommandAction;
    // The two failures are reported alike for every action; only a finished command goes on to the
    // choice by type below.
    switch (outcome) {
    case LastInsertionCommands::Outcome::nothingToEdit:
        return "cmdx.nothing";
    case LastInsertionCommands::Outcome::enterDisabled:
        return "cmdx.enterOff";
    case LastInsertionCommands::Outcome::done:
        break;
    }
    // The language is optional. When it is absent or not one of the three listed, such as "fr",
    // the general "cmdx.replaced" is used.
    if (const auto* replace = action.get<A::ReplaceLast>()) {
        if (replace->lang == u"en")
            return "cmdx.replacedEn";
        if (replace->lang == u"ko")
            return "cmdx.replacedKo";
        if (replace->lang == u"ja")
            return "cmdx.replacedJa";
        return "cmdx.replaced";
    }
    if (action.is<A::RevertLast>())
        return "cmdx.reverted";
    if (action.is<A::DeleteLast>())
        return "cmdx.deleted";
    if (action.is<A::UndoEdit>())
        return "cmdx.undone";
    // Reached by every action not tested above, PressEnter and InsertNewline among them.
    return "cmdx.sent";
}

QString describe(const CommandAction& action)
{
    using A = CommandAction;
    const auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    // The branches are chosen at compile time because fields such as mode, on and lang exist only
    // in some of the action types. A new type still compiles and reads "unknown" until it gets a
    // branch. A ReplaceLast without a language reads "replaceLast(lang: -)".
    return std::visit(
        [&](const auto& c) -> QString {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, A::SetMode>)
                return QStringLiteral("setMode(%1)").arg(toRaw(c.mode));
            else if constexpr (std::is_same_v<C, A::SetAutoMode>)
                return QStringLiteral("setAutoMode(%1)").arg(onOff(c.on));
            else if constexpr (std::is_same_v<C, A::SetPolish>)
                return QStringLiteral("setPolish(%1)").arg(onOff(c.on));
            else if constexpr (std::is_same_v<C, A::ReplaceLast>)
                return QStringLiteral("replaceLast(lang: %1)").arg(c.lang.value_or(u"-"_qs));
            else if constexpr (std::is_same_v<C, A::RevertLast>)
                return QStringLiteral("revertLast");
            else if constexpr (std::is_same_v<C, A::DeleteLast>)
                return QStringLiteral("deleteLast");
            else if constexpr (std::is_same_v<C, A::PressEnter>)
                return QStringLiteral("pressEnter");
            else if constexpr (std::is_same_v<C, A::InsertNewline>)
                return QStringLiteral("insertNewline");
            else if constexpr (std::is_same_v<C, A::UndoEdit>)
                return QStringLiteral("undoEdit");
            else
                return QStringLiteral("unknown");
        },
        action.value);
}

} // namespace CommandRules
