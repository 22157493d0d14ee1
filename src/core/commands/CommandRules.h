#pragma once
// Rules of carrying out a command session's result that need no desktop: which commands
// reach into the focused application (and so need the accessibility layer), the text key
// that tells how a last-insertion command went, and a description for the log.
#include "core/protocol/Protocol.h"
#include "core/text/LastInsertionCommands.h"

#include <QString>

namespace CommandRules {

// Replace, delete, the new line, Enter while the Enter command is on, and revert and undo
// when no last-insertion control takes them (they then edit through the same layer).
bool needsAccessibility(const CommandAction& action, bool enterEnabled);

// The text key of a last-insertion command's outcome: "cmdx.nothing", "cmdx.enterOff", or
// for a command carried out the key of its action ("cmdx.replacedEn" for an English
// replacement, ..., "cmdx.sent" for Enter and any other action). Language codes compare
// exactly.
const char* lastInsertionKey(const CommandAction& action, LastInsertionCommands::Outcome outcome);

// The action as the log names it, with its settings but never the text it carries:
// "setMode(daily)", "replaceLast(lang: en)", "unknown".
QString describe(const CommandAction& action);

} // namespace CommandRules
