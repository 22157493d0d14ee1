#pragma once
// The history's desk over recording doubles: an editor in front whose focused field behaves
// as a real one (a paste replaces its selection with the clipboard's text, Delete removes the
// selection), an inserter that types into it on a manual clock, and the notices and
// announcements the history gives.
#include "app/dictation/TextInserter.h"
#include "app/history/LastInsertionEditor.h"
#include "app/shell/StringsBundle.h"
#include "core/protocol/Protocol.h"

#include "FakeAccessibility.h"
#include "FakeFrontAppMonitor.h"
#include "ManualClock.h"
#include "MemoryPasteboard.h"
#include "RecordingAnnouncer.h"
#include "RecordingKeySender.h"
#include "RecordingNotices.h"

struct TypingDesk
{
    using Press = RecordingKeySender::Press;
    using Shown = RecordingNotices::Shown;
    static constexpr qint32 editorPid = 4242;
    static inline const Press controlV{TextInserter::keyV, EventFlags::command};
    static inline const Press deleteKey{LastInsertionEditor::keyDelete, 0};

    MemoryPasteboard clipboard;
    RecordingKeySender keys;
    FakeAccessibility a11y; // the focused field of the editor in front
    FakeFrontAppMonitor frontApp;
    RecordingAnnouncer announcer;
    RecordingNotices notices;
    ManualClock clock{QDateTime(QDate(2025, 3, 4), QTime(9, 15, 27), Qt::UTC)};
    TextInserter inserter{clipboard, nullptr, keys, a11y, frontApp, &clock};

    TypingDesk() { resetDesk(); }

    LastInsertionEditor::Services editorServices()
    {
        return {frontApp, a11y, clipboard, announcer, clock};
    }

    // Every double as a fresh test finds it: an editor in front whose empty field has the
    // focus. The clock goes on from where it stands.
    void resetDesk()
    {
        a11y = FakeAccessibility{};
        a11y.pid = editorPid;
        a11y.caretAfter("");
        frontApp.front = RunningApp{editorPid, "org.example.Editor", "Editor"};
        clipboard = MemoryPasteboard{};
        notices.shown.clear();
        announcer.posted.clear();
        inserter.lastInsert.reset();
        keys.presses.clear();
        keys.onPress = [this](const Press& p) {
            const TextRange sel = a11y.selection.value_or(TextRange{a11y.contents.size(), 0});
            if (p == controlV) {
                const QString t = clipboard.read().value_or(QString());
                a11y.contents.replace(sel.location, sel.length, t);
                a11y.selection = TextRange{sel.location + t.size(), 0};
            } else if (p == deleteKey && sel.length > 0) {
                a11y.contents.remove(sel.location, sel.length);
                a11y.selection = TextRange{sel.location, 0};
            }
        };
    }

    // The field's text with the caret where the user left it.
    void field(const QString& text, qsizetype caret)
    {
        a11y.contents = text;
        a11y.selection = TextRange{caret, 0};
    }

    static FinalResult result(const QString& text, const QString& raw)
    {
        FinalResult r;
        r.text = text;
        r.raw = raw;
        r.polished = text != raw;
        return r;
    }

    static Shown notice(const char* key, bool ok)
    {
        return Shown{localized(key), ok, LastInsertionEditor::noticeSeconds, false};
    }
};
