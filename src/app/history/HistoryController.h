#pragma once
// What the application typed for the user. Every final result becomes a row of the insertion
// history, kept in history.json while the user keeps history; the tray menu offers the rows
// again; and the last insertion can be reverted to its raw text, replaced, deleted or
// restored through the accessibility layer, but only while the same application is in front,
// within a minute, with no selection and the caret right behind exactly the text typed.
//
// One long-lived object on the GUI thread; the application creates it with its desktop
// services and hands it to the delegate (which attaches it at launch), to whoever observes it
// (the settings pane) and to command handling as its last-insertion control. It coordinates
// the history file, the last-insertion editor and the menu, and watches the revert shortcut.
#include "app/dictation/HistoryPort.h"
#include "app/dictation/OverlayPort.h"
#include "app/history/HistoryFile.h"
#include "app/history/HistoryMenu.h"
#include "app/history/LastInsertionEditor.h"
#include "core/history/InsertionHistory.h"
#include "core/protocol/Protocol.h"
#include "core/shortcuts/Shortcut.h"
#include "core/text/LastInsertionControl.h"
#include "platform/Accessibility.h"
#include "platform/Announcer.h"
#include "platform/Clock.h"
#include "platform/FrontApp.h"
#include "platform/KeyMonitor.h"
#include "platform/Pasteboard.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QMenu;
class QTimer;
class ShortcutCapture;
class TextInserter;

class HistoryController : public QObject, public HistoryPort, public LastInsertionControl
{
    Q_OBJECT
    Q_PROPERTY(bool recordingShortcut READ recordingShortcut NOTIFY recordingShortcutChanged)

public:
    // The desktop services it works through; they outlive the controller.
    struct Services
    {
        FrontAppMonitor& frontApp;
        Accessibility& accessibility;
        Pasteboard& clipboard; // where revert and undo leave their text when they cannot edit
        Announcer& announcer;
        KeyMonitor& keyMonitor;   // watches the revert shortcut (a SharedKeyMonitor in the app)
        Clock& clock;             // dates the rows and edits, delays the menu's choices
        ShortcutCapture& capture; // the application's one capture of a shortcut
    };

    static constexpr int monitorRetryMs = 2000;

    // The history file's place (see HistoryFile::fileURL).
    static QString fileURL() { return HistoryFile::fileURL(); }

    // Reads the history file when history is kept, and removes it when not. A file that cannot
    // be read (not JSON, wrong members, too large, a link, not a regular file) starts the
    // history empty and is moved aside before anything is written over it.
    explicit HistoryController(Services services, QString filePath = fileURL(),
                               QObject* parent = nullptr);
    ~HistoryController() override;

    // Published state.
    const InsertionHistory& history() const { return m_history; }
    std::optional<Shortcut> revertShortcut() const { return m_revertShortcut; }
    bool recordingShortcut() const { return m_recordingShortcut; }
    std::optional<QString> shortcutMessage() const { return m_shortcutMessage; }
    // The application's one capture, which the revert shortcut's captures go through.
    ShortcutCapture& capture() const { return m_services.capture; }
    // The settings pane sets these when it deletes or resets the revert shortcut (and writes
    // the setting itself).
    void setRevertShortcut(const std::optional<Shortcut>& shortcut);
    void setShortcutMessage(const std::optional<QString>& message);

    // Once at launch: the inserter types, the overlay shows notices (every notice is skipped
    // while it is null); then the revert shortcut is watched.
    void attach(TextInserter* inserter, OverlayPort* overlay) override;

    // Every non-empty final result: inserted is true when the text was typed, false when it
    // was only kept (secure input, or no accessibility and the text on the clipboard only).
    void record(const FinalResult& result, bool inserted) override;
    // A result for a password field: a row of the menu (it counts toward the limit) that is
    // never written to the history file, so it is gone after a restart.
    void recordSecret(const FinalResult& result) override;
    // Empties the history; the last insertion can no longer be edited.
    void clear();
    // Keeping off leaves the newest row in memory only and deletes the file.
    void setKeepHistory(bool on);

    // Capturing a new revert shortcut: from the start every key pressed in the application's
    // own windows is swallowed and judged, its modifiers read from the keys as the Shortcuts
    // pane reads them (ShortcutCapture). Escape alone cancels; a key without a modifier is
    // refused ("hist.needsModifier"), one a dictation or command shortcut uses too is refused
    // and announced ("settings.duplicate"); any other key with modifiers is stored. The
    // dictation shortcuts rest meanwhile (onRecordingChange). A start while any capture runs
    // (this one or the Shortcuts pane's) does nothing; a stop without a capture does nothing.
    void startRecordingShortcut();
    void stopRecordingShortcut();

    // Appends the history submenu and the revert item, for a tray menu being built (see
    // HistoryMenu).
    void addMenuItems(QMenu* menu) override;

    // LastInsertionControl, through the editor.
    std::optional<QString> lastText() const override;
    bool revertLast() override;
    bool deleteLast() override;
    bool replaceLast(const QString& text) override;
    bool undoEdit() override;

Q_SIGNALS:
    void historyChanged();
    void revertShortcutChanged();
    void recordingShortcutChanged();
    void shortcutMessageChanged();

private:
    void captureShortcut(quint16 keyCode, ModifierKeys modifiers);
    void startKeyMonitor();
    // Tells the key monitor the revert shortcut, or nothing while a capture runs.
    void declareShortcut();
    void keyDown(const KeyMonitor::Event& event);

    Services m_services;
    HistoryFile m_file;
    InsertionHistory m_history;
    LastInsertionEditor m_editor;
    HistoryMenu m_menu;
    std::optional<Shortcut> m_revertShortcut;
    bool m_recordingShortcut = false;
    std::optional<QString> m_shortcutMessage;
    bool m_keyMonitorRunning = false;
    QTimer* m_monitorRetry = nullptr;
};
