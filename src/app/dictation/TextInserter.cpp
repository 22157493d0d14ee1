#include "app/dictation/TextInserter.h"

#include "app/dictation/TerminalIdentifiers.h"
#include "core/text/Graphemes.h"

#include "core/common/Log.h"

#include <QPointer>

#include <algorithm>

TextInserter::TextInserter(Pasteboard& clipboard, Pasteboard* selection, KeySender& keys,
                           Accessibility& accessibility, FrontAppMonitor& frontApp, Clock* clock,
                           QObject* parent)
    : QObject(parent)
    , m_clipboard{&clipboard, std::nullopt, 0}
    , m_selection{selection, std::nullopt, 0}
    , m_keys(keys)
    , m_accessibility(accessibility)
    , m_frontApp(frontApp)
    , m_ownClock(clock ? nullptr : std::make_unique<MainThreadClock>())
    , m_clock(clock ? *clock : *m_ownClock)
{}

TextInserter::Result TextInserter::insert(const QString& text)
{
    if (text.isEmpty())
        return Result::empty;

    // Each accessibility query has its own time limit: a slow focus search leaves the role
    // and the caret their time.
    const bool trusted = m_accessibility.isTrusted(Accessibility::callDeadline());
    std::optional<AccessibleRef> focused;
    std::optional<Accessibility::Role> role;
    if (trusted) {
        focused = m_accessibility.focusedElement(Accessibility::callDeadline());
        if (focused)
            role = m_accessibility.role(*focused, Accessibility::callDeadline());
    }
    // A password field stands for secure input: nothing typed, the clipboard untouched.
    if (role == Accessibility::Role::passwordText)
        return Result::secureInput;
    if (!trusted) {
        m_clipboard.board->setText(text);
        return Result::noAccessibility;
    }

    // A window that does not tell its process counts as no front application.
    std::optional<RunningApp> front = m_frontApp.frontmostApplication();
    if (front && front->pid == 0)
        front.reset();
    const Spacing::Before before =
        focused ? characterBeforeCursor(*focused, Accessibility::callDeadline())
                : Spacing::Before::unknown();
    const bool endedSentence =
        lastInsert && front && qint32(front->pid) == lastInsert->pid && lastInsert->endedSentence;
    const QString prefix = Spacing::prefix(text, before, endedSentence);
    lastPrefix = prefix;
    if (front)
        lastInsert = LastInsert{qint32(front->pid), Spacing::endsSentence(text)};
    paste(prefix + text, isTerminal(role, front));
    return Result::inserted;
}

bool TextInserter::focusIsPasswordField()
{
    if (!m_accessibility.isTrusted(Accessibility::callDeadline()))
        return false;
    const std::optional<AccessibleRef> focused =
        m_accessibility.focusedElement(Accessibility::callDeadline());
    return focused && m_accessibility.role(*focused, Accessibility::callDeadline()) ==
                          Accessibility::Role::passwordText;
}

void TextInserter::paste(const QString& text)
{
    std::optional<Accessibility::Role> role;
    if (m_accessibility.isTrusted(Accessibility::callDeadline())) {
        if (const auto focused = m_accessibility.focusedElement(Accessibility::callDeadline()))
            role = m_accessibility.role(*focused, Accessibility::callDeadline());
    }
    paste(text, isTerminal(role, m_frontApp.frontmostApplication()));
}

void TextInserter::sendKey(quint16 keyCode, quint64 flags)
{
    m_keys.sendKey(keyCode, flags);
}

void TextInserter::paste(const QString& text, bool terminal)
{
    // Terminals paste the primary selection on Shift+Insert; Control+V would reach the shell
    // as a control character.
    const bool useSelection = terminal && m_selection.board;
    put(m_clipboard, text);
    if (useSelection)
        put(m_selection, text);
    if (useSelection)
        sendKey(keyInsert, EventFlags::shift);
    else if (terminal)
        // No primary selection to fill (a GNOME Wayland session lends only the clipboard):
        // terminals paste the clipboard on Control+Shift+V.
        sendKey(keyV, EventFlags::command | EventFlags::shift);
    else
        sendKey(keyV, EventFlags::command);

    ++m_pastes;
    m_pastedAt = m_clock.now();
    m_pastedViaSelection = useSelection;

    for (Board* b : {&m_clipboard, &m_selection}) {
        if (b == &m_selection && !useSelection)
            continue;
        scheduleRestore(*b, b->generation, restoreDelayMs, restoreDelayMs, useSelection);
    }
}

void TextInserter::afterDelivery(std::function<void()> then)
{
    if (m_pastes == 0) {
        m_clock.after(0, std::move(then));
        return;
    }
    waitForDelivery(m_pastes, std::move(then));
}

void TextInserter::waitForDelivery(quint64 paste, std::function<void()> then)
{
    // A later paste ends the wait for an earlier one: its text is no longer on the board.
    const bool waited = paste != m_pastes || m_pastedAt.msecsTo(m_clock.now()) >= deliveryWaitMs;
    if (waited || lastPasteDelivered()) {
        then();
        return;
    }
    m_clock.after(deliveryCheckMs / 1000.0,
                  [self = QPointer<TextInserter>(this), paste, then = std::move(then)]() mutable {
                      if (self)
                          self->waitForDelivery(paste, std::move(then));
                  });
}

bool TextInserter::lastPasteDelivered() const
{
    return m_clipboard.board->contentsDelivered() ||
           (m_pastedViaSelection && m_selection.board && m_selection.board->contentsDelivered());
}

void TextInserter::scheduleRestore(Board& b, quint64 generation, int delayMs, int sincePasteMs,
                                   bool viaSelection)
{
    m_clock.after(delayMs / 1000.0, [self = QPointer<TextInserter>(this), b = &b, generation,
                                     sincePasteMs, viaSelection] {
        if (self)
            self->restore(*b, generation, sincePasteMs, viaSelection);
    });
}

void TextInserter::put(Board& b, const QString& text)
{
    Pending next;
    // A paste within half a second of the last one finds our own text there: what the user
    // had before is the snapshot still waiting to go back.
    if (b.pending && b.board->changeCount() == b.pending->changeCount && b.board->ownsContents())
        next.snapshot = b.pending->snapshot;
    else
        next.snapshot = b.board->snapshot();
    b.board->setTransientText(text);
    next.changeCount = b.board->changeCount();
    next.text = text;
    b.pending = std::move(next);
    ++b.generation; // the restore of an earlier paste now does nothing
}

void TextInserter::restore(Board& b, quint64 generation, int sincePasteMs, bool viaSelection)
{
    if (generation != b.generation || !b.pending)
        return;
    // Anything copied meanwhile, by the user or another application, stays.
    if (b.board->changeCount() != b.pending->changeCount || !b.board->ownsContents() ||
        b.board->text() != b.pending->text) {
        b.pending.reset();
        return;
    }
    // A target that asks for the text only now would get the earlier contents, or nothing:
    // wait for it to read. A terminal reads one of the two boards the paste filled.
    const bool delivered =
        m_clipboard.board->contentsDelivered() ||
        (viaSelection && m_selection.board && m_selection.board->contentsDelivered());
    if (!delivered && sincePasteMs < restoreLimitMs) {
        const int step = std::min(deliveryPollMs, restoreLimitMs - sincePasteMs);
        scheduleRestore(b, generation, step, sincePasteMs + step, viaSelection);
        return;
    }
    if (!delivered)
        qCInfo(logApp) << "paste target did not read the text; earlier clipboard restored";
    const Pending p = *std::exchange(b.pending, std::nullopt);
    if (p.snapshot)
        b.board->restore(*p.snapshot);
}

bool TextInserter::isTerminal(std::optional<Accessibility::Role> role,
                              const std::optional<RunningApp>& front) const
{
    return role == Accessibility::Role::terminal ||
           (front && TerminalIdentifiers::contains(front->bundleID));
}

Spacing::Before TextInserter::characterBeforeCursor(const AccessibleRef& element,
                                                    const QDeadlineTimer& deadline)
{
    // A few characters hold the last grapheme (an emoji sequence, a Hangul syllable); the
    // document before them is never read.
    constexpr int window = 16;
    const std::optional<CaretContext> context =
        m_accessibility.caretContext(element, window, deadline);
    if (!context)
        return Spacing::Before::unknown();
    if (context->atStart)
        return Spacing::Before::startOfText();
    if (context->before.isEmpty())
        return Spacing::Before::unknown();
    return Spacing::Before::characterBefore(Graphemes::last(context->before));
}
