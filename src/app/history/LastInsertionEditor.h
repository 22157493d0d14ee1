#pragma once
// The last insertion, as command handling and the revert reach it: reverted to its raw text,
// replaced, deleted, and an edit undone, through the accessibility layer and the inserter. An
// edit happens only while the same application is in front, within a minute, with no
// selection and the caret right behind exactly the text typed; otherwise nothing is changed
// in the application, the text the user wanted is left on the clipboard where that helps,
// and a notice says so.
#include "app/dictation/OverlayPort.h"
#include "core/text/EditUndo.h"
#include "core/text/LastInsertion.h"
#include "core/text/LastInsertionControl.h"
#include "core/text/LastInsertionRule.h"
#include "platform/Accessibility.h"
#include "platform/Announcer.h"
#include "platform/Clock.h"
#include "platform/FrontApp.h"
#include "platform/Pasteboard.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <optional>

class TextInserter;

class LastInsertionEditor : public LastInsertionControl
{
public:
    // The desktop services it works through; they outlive the editor.
    struct Services
    {
        FrontAppMonitor& frontApp;
        Accessibility& accessibility;
        Pasteboard& clipboard; // where revert and undo leave their text when they cannot edit
        Announcer& announcer;
        Clock& clock; // the editing window counts on its date
    };

    static constexpr double noticeSeconds = 2.0;
    // Each accessibility query (the focus, a range's text, a selection) gives up after this.
    static constexpr int accessibilityBudgetMs = 200;
    // The core key code of Delete (backspace), which removes a selection.
    static constexpr quint16 keyDelete = 51;

    explicit LastInsertionEditor(Services services);

    // The inserter types and edits, the overlay shows notices (every notice is only
    // announced while it is null). Before this nothing is edited.
    void attach(TextInserter* inserter, OverlayPort* overlay);

    // A final result was kept at `at`; typed (inserted), it becomes the last insertion in
    // the front application. Either way the editing of the previous one ends.
    void recorded(const QString& text, const QString& raw, bool inserted, const QDateTime& at);
    // Types a row of the history again; it becomes the last insertion, keeping its raw
    // transcript for a revert. Where nothing can be typed a notice says why.
    void typeAgain(const QString& text, const QString& raw);
    // The history was emptied: nothing can be edited any more.
    void forget();
    // A typed text whose raw transcript differs: what the revert item offers, whatever the
    // editing window says (past it the revert leaves the raw text on the clipboard).
    bool canRevert() const;

    // LastInsertionControl
    std::optional<QString> lastText() const override;
    bool revertLast() override;
    bool deleteLast() override;
    bool replaceLast(const QString& text) override;
    bool undoEdit() override;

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

    std::optional<qint32> frontPID() const;
    std::optional<FocusedText> focusedText();
    Situation situation();
    bool select(const FocusedText& focus, qsizetype location, qsizetype length);
    bool edit(const std::optional<QString>& to);
    bool restore(const LastInsertion& deleted, qsizetype location);

    void notice(const char* key, bool ok);
    void error(const char* key);

    Services m_services;
    QPointer<TextInserter> m_inserter;
    OverlayPort* m_overlay = nullptr;
    std::optional<LastInsertion> m_last;
    std::optional<EditUndo> m_undo;
};
