#pragma once
// The desktop's accessibility service as the application reads it: whether it may be used,
// the focused element, and that element's role, owner, caret, selection and text. Offsets
// and lengths are UTF-16 code units, as everywhere in the core.
//
// Every call takes a deadline: a caller bounds a whole query (several calls) by one budget,
// and each call gives up at the deadline or after `callTimeoutMs`, whichever comes first. A
// call that fails, times out or finds nothing answers none; nothing here throws or blocks
// longer. Later users add their operations here (window names, ...).
#include <QDeadlineTimer>
#include <QString>
#include <QtGlobal>

#include <optional>

// One accessible object: the bus name of the application that exposes it and its path.
struct AccessibleRef
{
    QString service;
    QString path;
    bool operator==(const AccessibleRef&) const = default;
};

// What lies just before the selection (or caret): whether it starts the text, and up to a
// few characters of the text before it.
struct CaretContext
{
    bool atStart = false;
    QString before;
    bool operator==(const CaretContext&) const = default;
};

// A range of text in UTF-16 code units; length 0 is a plain caret.
struct TextRange
{
    qsizetype location = 0;
    qsizetype length = 0;
    bool operator==(const TextRange&) const = default;
};

class Accessibility
{
public:
    // The roles callers tell apart; every other role reads as `other`.
    enum class Role { other, passwordText, terminal };

    static constexpr int callTimeoutMs = 100;
    static QDeadlineTimer callDeadline() { return QDeadlineTimer(callTimeoutMs); }
    // The session's switch (enable) asks the desktop's own accessibility service, once, at
    // the user's request or a run's first failure, not an application that may hang; a
    // loaded desktop can take longer than callTimeoutMs to answer it, and a switch reported
    // failed that did go through sends the user to the settings for nothing.
    static constexpr int switchTimeoutMs = 2000;

    virtual ~Accessibility() = default;
    // Whether assistive technology is switched on for the session (the stand-in for the
    // process being trusted). Without it applications expose nothing.
    virtual bool isTrusted(const QDeadlineTimer& deadline) = 0;
    // Switches assistive technology on for the session, where the desktop lets a process do
    // so; true when the desktop took the request. Applications already running may expose
    // their text only after a restart. Gives up at the deadline or after switchTimeoutMs.
    virtual bool enable(const QDeadlineTimer& deadline) = 0;
    // The element that holds the keyboard focus, in whatever application is in front.
    virtual std::optional<AccessibleRef> focusedElement(const QDeadlineTimer& deadline) = 0;
    virtual std::optional<Role> role(const AccessibleRef& element,
                                     const QDeadlineTimer& deadline) = 0;
    // The process that exposes the element.
    virtual std::optional<qint32> processId(const AccessibleRef& element,
                                            const QDeadlineTimer& deadline) = 0;
    // The selection, or the caret as an empty range; none without a text interface or with
    // a caret outside the text.
    virtual std::optional<TextRange> selectedRange(const AccessibleRef& element,
                                                   const QDeadlineTimer& deadline) = 0;
    // Whether the selection starts the text, and the last characters before it (at most
    // `maxCharacters` code points, fewer at the start): only that window is read, never the
    // text from its start. None without a text interface.
    virtual std::optional<CaretContext> caretContext(const AccessibleRef& element,
                                                     int maxCharacters,
                                                     const QDeadlineTimer& deadline) = 0;
    // The text of a range; none when the range reaches past the text.
    virtual std::optional<QString> text(const AccessibleRef& element, TextRange range,
                                        const QDeadlineTimer& deadline) = 0;
    // Selects a range of the element's text (length 0 places the caret); true when the
    // element took the request. Where the selection landed is for the caller to read back:
    // an application may accept a range and put the selection elsewhere.
    virtual bool setSelection(const AccessibleRef& element, TextRange range,
                              const QDeadlineTimer& deadline) = 0;
    // The document that the active window of the application with this process shows, as
    // its toolkit names it (the "DocURL" or "URI" attribute of a document in the window);
    // none when it names none.
    virtual std::optional<QString> focusedDocument(qint32 pid, const QDeadlineTimer& deadline)
    {
        Q_UNUSED(pid);
        Q_UNUSED(deadline);
        return std::nullopt;
    }
};
