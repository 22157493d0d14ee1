#pragma once
// Carries out the spoken commands that concern the last insertion and chooses the last
// inserted text that a command session sends to the gateway.
#include "core/protocol/Protocol.h"
#include "core/text/LastInsertionControl.h"

#include <QString>

#include <functional>
#include <optional>

namespace LastInsertionCommands {

// The longest last text, in UTF-16 units, sent with a command session; longer ones are
// not sent at all rather than cut.
inline constexpr qsizetype maxLastText = 4000;

enum class Outcome {
    done,          // the command was carried out
    nothingToEdit, // no control, or it refused or could not edit; nothing changed
    enterDisabled, // Enter was heard but is switched off; nothing was pressed
};

// The last text for the start message of a command session, or nothing.
std::optional<QString> lastTextToSend(const LastInsertionControl* control);

// Runs a last-insertion command or Enter; nothing for the actions handled elsewhere
// (mode, polish, new line, unknown). `pressEnter` is called at most once, before this
// returns, and is not kept.
std::optional<Outcome> run(const CommandAction& action, LastInsertionControl* control,
                           bool enterEnabled, const std::function<void()>& pressEnter);

} // namespace LastInsertionCommands
