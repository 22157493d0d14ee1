#pragma once
// The keys every window of the application answers: Close Window (Ctrl+W). The editing keys
// (cut, copy, paste, undo, redo, select all) are the text controls' own.
class QWidget;

namespace WindowShortcuts {

void install(QWidget* window);

} // namespace WindowShortcuts
