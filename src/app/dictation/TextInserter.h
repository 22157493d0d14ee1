#pragma once
// Puts text at the caret of the front application: a space before it when spacing asks for
// one, the text on the clipboard marked as transient, the paste chord, and the user's
// earlier clipboard back half a second later once the paste target has read the text. A
// target that has not read it by then (a loaded machine) keeps it a while longer, up to a
// bound, so the dictation is not lost. Also posts single key presses. GUI thread.
#include "core/text/Spacing.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/FrontApp.h"
#include "platform/KeySender.h"
#include "platform/Pasteboard.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class TextInserter : public QObject
{
public:
    enum class Result { inserted, secureInput, noAccessibility, empty };

    struct LastInsert
    {
        qint32 pid = 0;
        bool endedSentence = false;
        bool operator==(const LastInsert&) const = default;
    };

    static constexpr int restoreDelayMs = 500;
    // When the text has not been read at the restore, it is looked at again this often, and
    // the earlier clipboard comes back at the latest this long after the paste, read or not.
    // The bound stays under the five seconds a toolkit waits for a clipboard owner's answer,
    // and keeps a paste of the user's own, made soon after, from getting the dictated text.
    static constexpr int deliveryPollMs = 100;
    static constexpr int restoreLimitMs = 3000;
    // How long the work that follows an insertion waits for the paste target to read the
    // text, and how often it looks. A toolkit asks for the contents a few milliseconds after
    // the chord; a target that reads nothing (no text field after all) holds it up this long.
    static constexpr int deliveryWaitMs = 100;
    static constexpr int deliveryCheckMs = 1;
    // Core key codes and flags of the chords posted here.
    static constexpr quint16 keyV = 9;
    static constexpr quint16 keyInsert = 114; // the Help position, Insert on a PC keyboard

    // `selection` is the primary selection, for terminals; null where there is none.
    // `clock` times the clipboard's restore; null: a main-thread clock of the inserter's own.
    TextInserter(Pasteboard& clipboard, Pasteboard* selection, KeySender& keys,
                 Accessibility& accessibility, FrontAppMonitor& frontApp, Clock* clock = nullptr,
                 QObject* parent = nullptr);

    // Published state, read and reset by the application and the history.
    // The front application's process at the last insertion and whether that text ended a
    // sentence; forgotten on any key press or click of the user.
    std::optional<LastInsert> lastInsert;
    // The spacing prefix the last successful insert put before its text: "" or " ".
    QString lastPrefix;

    Result insert(const QString& text);
    // Whether the focused element is a password field, whose text `insert` refuses.
    bool focusIsPasswordField();
    // Puts the text on the clipboard, unmarked, for the user to paste: where it cannot be
    // pasted for them.
    void leaveOnClipboard(const QString& text) { m_clipboard.board->setText(text); }
    // Pastes the text as it is: no spacing, no checks.
    void paste(const QString& text);
    void sendKey(quint16 keyCode, quint64 flags);
    // Runs `then` once the target of the last paste has read its text, or `deliveryWaitMs`
    // after that paste, whichever comes first; on the next turn of the event loop when no
    // paste waits. Until then the GUI thread stays free to answer the target's request for
    // the contents: what would keep it busy (the history, the menu, the pill) goes here.
    void afterDelivery(std::function<void()> then);

private:
    struct Pending
    {
        std::optional<Pasteboard::Snapshot> snapshot; // none: the earlier contents were unreadable
        qint64 changeCount = 0;
        QString text;
    };
    struct Board
    {
        Pasteboard* board = nullptr;
        std::optional<Pending> pending;
        quint64 generation = 0;
    };

    void paste(const QString& text, bool terminal);
    void put(Board& b, const QString& text);
    void scheduleRestore(Board& b, quint64 generation, int delayMs, int sincePasteMs,
                         bool viaSelection);
    void restore(Board& b, quint64 generation, int sincePasteMs, bool viaSelection);
    bool lastPasteDelivered() const;
    void waitForDelivery(quint64 paste, std::function<void()> then);
    bool isTerminal(std::optional<Accessibility::Role> role,
                    const std::optional<RunningApp>& front) const;
    Spacing::Before characterBeforeCursor(const AccessibleRef& element,
                                          const QDeadlineTimer& deadline);

    Board m_clipboard;
    Board m_selection;
    // The last paste: counted, so a wait for an earlier one ends when a later one begins;
    // when it was made; whether it went through the primary selection too.
    quint64 m_pastes = 0;
    QDateTime m_pastedAt;
    bool m_pastedViaSelection = false;
    KeySender& m_keys;
    Accessibility& m_accessibility;
    FrontAppMonitor& m_frontApp;
    std::unique_ptr<MainThreadClock> m_ownClock; // only when no clock was given
    Clock& m_clock;
};
