/*
 * Keeps one record of the text last typed into another application and turns requests to delete,
 * replace, revert or undo into a checked edit there. Each edit reads the front process and the
 * focused element, lets LastInsertionRule decide, selects the range it names, and then pastes or
 * sends Delete. The record and a single undo step are shared state: a successful edit rewrites
 * both, while a new result or an emptied history drops both. A refused edit leaves the record as
 * it was, and the revert and undo calls then put their text on the clipboard.
 */
#include "app/history/LastInsertionEditor.h"

#include "app/dictation/TextInserter.h"
#include "app/shell/Announce.h"
#include "app/shell/StringsBundle.h"
#include "core/common/Log.h"

namespace {

QString describe(const LastInsertionRule::Decision& decision)
{
    if (const auto* refuse = std::get_if<LastInsertionRule::Decision::Refuse>(&decision.value))
        return toRaw(refuse->reason);
    // Relies on the decision holding one of two alternatives: std::get would throw for anything
    // but Replace here.
    const auto& replace = std::get<LastInsertionRule::Decision::Replace>(decision.value);
    return QStringLiteral("replace(location: %1, length: %2)")
        .arg(replace.location)
        .arg(replace.length);
}

} // namespace

LastInsertionEditor::LastInsertionEditor(Services services)
    : m_services(services)
{}

// The inserter is held by a QPointer and turns null when it is destroyed, but the overlay is a
// plain pointer: it has to stay alive while notices may be shown, or be replaced through another
// call.
void LastInsertionEditor::attach(TextInserter* inserter, OverlayPort* overlay)
{
    m_inserter = inserter;
    m_overlay = overlay;
}

void LastInsertionEditor::recorded(const QString& text, const QString& raw, bool inserted,
                                   const QDateTime& at)
{
    // A new result ends the editing of the previous one.
    m_last.reset();
    m_undo.reset();
    if (inserted && m_inserter) {
        // The prefix is taken from the inserter as it stands now, so this call belongs right after
        // the typing it reports. Without a front process nothing is recorded, as a later edit
        // could not be tied to an application.
        if (const auto pid = frontPID())
            m_last = LastInsertion{m_inserter->lastPrefix, text, raw, *pid, at};
    }
}

void LastInsertionEditor::typeAgain(const QString& text, const QString& raw)
{
    if (!m_inserter)
        return;
    // Only a successful insertion touches the record; the three other results leave the previous
    // insertion and its undo step in place.
    switch (m_inserter->insert(text)) {
    case TextInserter::Result::inserted:
        m_undo.reset();
        if (const auto pid = frontPID())
            m_last = LastInsertion{m_inserter->lastPrefix, text, raw, *pid, m_services.clock.now()};
        else
            m_last.reset();
        break;
    case TextInserter::Result::secureInput:
        error("hist.secureSkipped");
        break;
    case TextInserter::Result::noAccessibility:
        error("fail.axOff"); // the text is on the clipboard
        break;
    case TextInserter::Result::empty:
        break;
    }
}

void LastInsertionEditor::forget()
{
    m_last.reset();
    m_undo.reset();
}

bool LastInsertionEditor::canRevert() const
{
    // The prefix plays no part here: only the dictated body is compared with its raw transcript.
    return m_last && m_last->body != m_last->raw;
}

// ---- notices

void LastInsertionEditor::notice(const char* key, bool ok)
{
    const QString text = localized(key);
    if (m_overlay)
        m_overlay->showNotice(text, ok, noticeSeconds);
    announce(m_services.announcer, text);
}

void LastInsertionEditor::error(const char* key)
{
    const QString text = localized(key);
    if (m_overlay)
        m_overlay->showError(text);
    announce(m_services.announcer, text);
}

// ---- the focused text

std::optional<qint32> LastInsertionEditor::frontPID() const
{
    const std::optional<RunningApp> front = m_services.frontApp.frontmostApplication();
    // A window that does not tell its process is no application to tie an edit to.
    if (!front || front->pid == 0)
        return std::nullopt;
    return qint32(front->pid);
}

std::optional<LastInsertionEditor::FocusedText> LastInsertionEditor::focusedText()
{
    Accessibility& a11y = m_services.accessibility;
    // One deadline covers all four queries, so they share 200 ms rather than getting 200 ms each.
    const QDeadlineTimer deadline(accessibilityBudgetMs);
    if (!a11y.isTrusted(deadline))
        return std::nullopt;
    const auto element = a11y.focusedElement(deadline);
    if (!element)
        return std::nullopt;
    const auto pid = a11y.processId(*element, deadline);
    if (!pid)
        return std::nullopt;
    const auto range = a11y.selectedRange(*element, deadline);
    if (!range)
        return std::nullopt;
    return FocusedText{*element, *pid, *range};
}

LastInsertionEditor::Situation LastInsertionEditor::situation()
{
    Situation s;
    const std::optional<qint32> front = frontPID();
    s.focus = focusedText();
    // The selection is filled in even when the focus belongs to another process; the missing
    // frontPID is what then tells the rules that the applications differ.
    if (s.focus) {
        s.selection = LastInsertionRule::Selection{s.focus->range.location, s.focus->range.length};
        // Only an element of the front application counts; anything else is another app.
        if (front && *front == s.focus->pid)
            s.frontPID = front;
    }
    return s;
}

bool LastInsertionEditor::select(const FocusedText& focus, qsizetype location, qsizetype length)
{
    Accessibility& a11y = m_services.accessibility;
    const TextRange wanted{location, length};
    if (!a11y.setSelection(focus.element, wanted, QDeadlineTimer(accessibilityBudgetMs)))
        return false;
    // An application may take the request and select something else: that refuses the edit.
    return a11y.selectedRange(focus.element, QDeadlineTimer(accessibilityBudgetMs)) == wanted;
}

// ---- editing

bool LastInsertionEditor::edit(const std::optional<QString>& to)
{
    if (!m_inserter || !m_last)
        return false;
    const Situation s = situation();
    const QDateTime at = m_services.clock.now();
    // The rules read the text through the callback, so the document is queried only where they ask
    // for it, each read with a fresh time budget.
    const LastInsertionRule::Decision decision = LastInsertionRule::decide(
        m_last, at, s.frontPID, s.selection,
        [&](qsizetype location, qsizetype length) -> std::optional<QString> {
            if (!s.focus)
                return std::nullopt;
            return m_services.accessibility.text(s.focus->element, {location, length},
                                                 QDeadlineTimer(accessibilityBudgetMs));
        });

    const auto* replace = std::get_if<LastInsertionRule::Decision::Replace>(&decision.value);
    if (s.focus && replace && select(*s.focus, replace->location, replace->length)) {
        // The prefix goes in again with the new body, so the record still describes all that was
        // pasted. With prefix " " and body "new" this pastes " new". The result is empty for a
        // deletion, or for an empty body without a prefix, and both take the Delete branch; in the
        // paste branch `to` therefore holds a value.
        const QString replacement = to ? m_last->prefix + *to : QString();
        if (!replacement.isEmpty()) {
            m_inserter->paste(replacement);
            // The old body has to be stored before the next line overwrites it. The raw transcript
            // stays, so a replaced text can still be reverted.
            m_undo = EditUndo{EditUndo::Replaced{m_last->body}};
            m_last->body = *to;
            // The time moves to this edit, so the editing window starts again from here.
            m_last->at = at;
        } else {
            m_inserter->sendKey(keyDelete, 0);
            LastInsertion deleted = *m_last;
            deleted.at = at;
            // The location is kept because restore must later judge whether the caret still stands
            // where the text was taken out.
            m_undo = EditUndo{EditUndo::Deleted{deleted, replace->location}};
            m_last.reset();
        }
        return true;
    }
    // Logs the refusal reason, or the range when the rules agreed but the selection failed; the
    // dictated text stays out of the log.
    qCInfo(logHistory, "방금 넣은 글을 바꾸지 않음: %s", qUtf8Printable(describe(decision)));
    return false;
}

bool LastInsertionEditor::restore(const LastInsertion& deleted, qsizetype location)
{
    if (!m_inserter)
        return false;
    const Situation s = situation();
    const QDateTime at = m_services.clock.now();
    // A value here is the reason to refuse; an empty optional lets the paste go ahead.
    const auto refusal =
        LastInsertionRule::canRestore(deleted, location, at, s.frontPID, s.selection);
    if (refusal) {
        qCInfo(logHistory, "지운 글을 되살리지 않음: %s", qUtf8Printable(toRaw(*refusal)));
        return false;
    }
    m_inserter->paste(deleted.inserted());
    m_last = deleted;
    m_last->at = at;
    return true;
}

std::optional<QString> LastInsertionEditor::lastText() const
{
    // usable also answers with a refusal, so a value means there is no text to offer. The
    // dereference below relies on it refusing an empty record.
    if (LastInsertionRule::usable(m_last, m_services.clock.now(), frontPID()))
        return std::nullopt;
    return m_last->body;
}

bool LastInsertionEditor::deleteLast()
{
    return edit(std::nullopt);
}

bool LastInsertionEditor::replaceLast(const QString& text)
{
    return edit(text);
}

bool LastInsertionEditor::revertLast()
{
    if (!m_last) {
        notice("hist.nothing", false);
        return false;
    }
    if (m_last->body == m_last->raw) {
        notice("hist.alreadyRaw", true);
        return false;
    }
    // A copy, since edit may reset the record: an empty raw text with no prefix ends as a
    // deletion, and a reference into the record would then dangle.
    const QString raw = m_last->raw;
    if (edit(raw)) {
        notice("hist.reverted", true);
        return true;
    }
    m_services.clipboard.setText(raw);
    notice("hist.revertCopied", false);
    return false;
}

bool LastInsertionEditor::undoEdit()
{
    if (!m_undo) {
        notice("cmdx.undoNothing", false);
        return false;
    }
    // Copied because edit stores a new step in m_undo while this one is still being read. If "a"
    // was replaced by "b", the step holds "a", and edit pastes "a" and stores "b".
    const EditUndo step = *m_undo;
    bool ok = false;
    QString fallback;
    if (const auto* deleted = std::get_if<EditUndo::Deleted>(&step.value)) {
        ok = restore(deleted->insertion, deleted->location);
        fallback = deleted->insertion.body;
    } else {
        const auto& replaced = std::get<EditUndo::Replaced>(step.value);
        ok = edit(replaced.previousBody);
        fallback = replaced.previousBody;
    }
    // Also drops the step that the edit above stored: an undo is never undone, and a failed
    // one is not tried again.
    m_undo.reset();
    if (ok) {
        notice("cmdx.undone", true);
        return true;
    }
    m_services.clipboard.setText(fallback);
    notice("cmdx.undoCopied", false);
    return false;
}
