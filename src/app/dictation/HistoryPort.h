#pragma once
// The insertion history as the application uses it: its rows, its menu items and the last
// insertion. GUI thread.
#include "core/protocol/Protocol.h"

#include <functional>

class QMenu;
class OverlayPort;
class TextInserter;

class HistoryPort
{
public:
    virtual ~HistoryPort() = default;

    virtual void record(const FinalResult& result, bool inserted) = 0;
    // A result meant for a password field: a row like one only kept, for this run only; its
    // text never reaches a file.
    virtual void recordSecret(const FinalResult& result) = 0;
    // Appends the history submenu and the revert item to the status menu.
    virtual void addMenuItems(QMenu* menu) = 0;
    // Once at launch: what types a text again or edits the last one, and where notices go.
    virtual void attach(TextInserter*, OverlayPort*) {}
    // Called with true while a shortcut is being captured in the history pane.
    std::function<void(bool)> onRecordingChange;
};
