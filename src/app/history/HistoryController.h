#pragma once
// What the application typed for the user. Every final result becomes a row of the insertion
// history, kept in history.json while the user keeps history; the tray menu offers the rows
// again; and the last insertion can be reverted to its raw text, replaced, deleted or
// restored through the accessibility layer, but only while the same application is in front,
// within a minute, with no selection and the caret right behind exactly the text typed.
//
// One long-lived object on the GUI thread; the application creates it with its desktop
// services and hands it to the delegate (which attaches it at launch), to whoever observes it
// (the settings pane) and to command handling as its last-insertion control.
#include "app/dictation/HistoryPort.h"
#include "app/dictation/OverlayPort.h"
#include "core/common/AtomicFile.h"
#include "core/history/InsertionHistory.h"
#include "core/protocol/Protocol.h"
#include "core/shortcuts/Shortcut.h"
#include "core/text/EditUndo.h"
#include "core/text/LastInsertion.h"
#include "core/text/LastInsertionControl.h"
#include "core/text/LastInsertionRule.h"
#include "platform/Accessibility.h"
#include "platform/Announcer.h"
#include "platform/FrontApp.h"
#include "platform/KeyMonitor.h"
#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QTimer;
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
        KeyMonitor& keyMonitor; // watches the revert shortcut (a SharedKeyMonitor in the app)
    };

    // Menu choices act this long after the menu closes, once the focus is back in the
    // application that should receive the keys.
    static constexpr int menuActionDelayMs = 200;
    static constexpr double noticeSeconds = 2.0;
    static constexpr int monitorRetryMs = 2000;
    // Each accessibility query (the focus, a range's text, a selection) gives up after this.
    static constexpr int accessibilityBudgetMs = 200;
    // Twenty rows are a few kilobytes; a history file far beyond that is not ours.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
    static constexpr qsizetype menuTitleLength = 40;
    // The core key code of Delete (backspace), which removes a selection.
    static constexpr quint16 keyDelete = 51;

    // $XDG_DATA_HOME/dev.ombrix.mac/history.json (~/.local/share when XDG_DATA_HOME is unset
    // or not absolute). Other files of the application go in the same folder.
    static QString fileURL();

    // The atomic writer for the application's JSON files (folder 0700, file 0600, written to
    // "." + name + ".tmp" beside the target, synced, renamed over it, folder synced).
    // Nothing means success.
    static std::optional<AtomicFileError> write(const QByteArray& data, const QString& url);
    static std::optional<AtomicFileError> write(const QJsonDocument& document, const QString& url);

    // Reads the history file when history is kept, and removes it when not. A file that cannot
    // be read (not JSON, wrong members, too large, a link, not a regular file) starts the
    // history empty and is moved aside before anything is written over it.
    explicit HistoryController(Services services, QString filePath = fileURL(),
                               QObject* parent = nullptr);
    ~HistoryController() override;

    // Published state.
    const InsertionHistory& history() const { return history_; }
    std::optional<Shortcut> revertShortcut() const { return revertShortcut_; }
    bool recordingShortcut() const { return recordingShortcut_; }
    std::optional<QString> shortcutMessage() const { return shortcutMessage_; }
    // The settings pane sets these when it deletes or resets the revert shortcut (and writes
    // the setting itself).
    void setRevertShortcut(const std::optional<Shortcut>& shortcut);
    void setShortcutMessage(const std::optional<QString>& message);

    // The current time; tests move it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

    // Once at launch: the inserter types, the overlay shows notices (every notice is skipped
    // while it is null); then the revert shortcut is watched.
    void attach(TextInserter* inserter, OverlayPort* overlay) override;

    // Every non-empty final result: inserted is true when the text was typed, false when it
    // was only kept (secure input, or no accessibility and the text on the clipboard only).
    void record(const FinalResult& result, bool inserted) override;
    // Empties the history; the last insertion can no longer be edited.
    void clear();
    // Keeping off leaves the newest row in memory only and deletes the file.
    void setKeepHistory(bool on);

    // Appends the history submenu and the revert item, for a tray menu being built. Each
    // row is one item that types its text again and, when its raw transcript differs, a
    // second item below it that types the raw transcript.
    void addMenuItems(QMenu* menu) override;

    // LastInsertionControl
    std::optional<QString> lastText() const override;
    bool revertLast() override;
    bool deleteLast() override;
    bool replaceLast(const QString& text) override;
    bool undoEdit() override;

    // Menu actions: each acts menuActionDelayMs after the choice.
    void reinsertText(const QAction* item);
    void reinsertRaw(const QAction* item);
    void revertFromMenu();

Q_SIGNALS:
    void historyChanged();
    void revertShortcutChanged();
    void recordingShortcutChanged();
    void shortcutMessageChanged();

private:
    // The focused text of the moment: the element, its process and its selection, read
    // together; it exists only when all three could be read.
    struct FocusedText
    {
        AccessibleRef element;
        qint32 pid = 0;
        TextRange range;
    };
    // What the rules are given: the front process only when the focused element belongs to it.
    struct Situation
    {
        std::optional<FocusedText> focus;
        std::optional<qint32> frontPID;
        std::optional<LastInsertionRule::Selection> selection;
    };

    InsertionHistory load();
    void save();
    bool moveAsideUnreadable();

    std::optional<qint32> frontPID() const;
    std::optional<FocusedText> focusedText();
    Situation situation();
    bool select(const FocusedText& focus, qsizetype location, qsizetype length);
    bool edit(const std::optional<QString>& to);
    bool restore(const LastInsertion& deleted, qsizetype location);
    void reinsert(std::optional<QUuid> id, bool raw);

    void notice(const char* key, bool ok);
    void error(const char* key);

    void startKeyMonitor();
    void keyDown(const KeyMonitor::Event& event);

    Services services;
    QString path;
    // Something unusable stands at the path and could not be moved aside yet: nothing is
    // written over it.
    bool unreadablePending = false;
    InsertionHistory history_;
    std::optional<Shortcut> revertShortcut_;
    bool recordingShortcut_ = false;
    std::optional<QString> shortcutMessage_;
    QPointer<TextInserter> inserter;
    OverlayPort* overlay = nullptr;
    std::optional<LastInsertion> last;
    std::optional<EditUndo> undo;
    bool keyMonitorRunning = false;
    QTimer* monitorRetry = nullptr;
    // The key monitor's thread reaches the controller only through this, which the
    // controller cuts when it goes: the monitor keeps its handler for good.
    struct MonitorLink;
    std::shared_ptr<MonitorLink> monitorLink;
};
