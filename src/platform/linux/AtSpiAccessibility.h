#pragma once
// The accessibility layer over AT-SPI2, spoken directly on the accessibility bus with QtDBus
// (blocking calls that never run the event loop, each with its own time-out). AT-SPI has no
// system-wide focused element: the focus is followed from the applications' focus and
// window-activation events (delivered on the GUI thread's event loop), one element per
// application; where none is known yet, the front window's application is asked with one
// bounded Collection query, and only a toolkit without Collection has its active window
// walked.
// AT-SPI counts text offsets in code points; they are turned into UTF-16 units here (except
// for Qt applications, whose bridge already counts UTF-16 units).
#include "platform/Accessibility.h"
#include "platform/linux/BusHooks.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <functional>

// Receives the focus events on the accessibility bus; the element each application last
// focused and the application last activated.
class AtSpiFocusListener : public QObject
{
    Q_OBJECT
public:
    QHash<QString, QString> focusedPath; // by bus name
    QString lastService;                 // of the last focus or activation event

public Q_SLOTS:
    void stateChanged(const QDBusMessage& message);
    void windowActivated(const QDBusMessage& message);
};

class AtSpiAccessibility : public Accessibility
{
public:
    // `frontPid`: the process of the front window (_NET_WM_PID of _NET_ACTIVE_WINDOW); null
    // or none: the focus is the last one an application reported.
    explicit AtSpiAccessibility(std::function<std::optional<qint64>()> frontPid = {});
    ~AtSpiAccessibility() override;

    bool isTrusted(const QDeadlineTimer& deadline) override;
    bool enable(const QDeadlineTimer& deadline) override;
    std::optional<AccessibleRef> focusedElement(const QDeadlineTimer& deadline) override;
    std::optional<Role> role(const AccessibleRef& element, const QDeadlineTimer& deadline) override;
    std::optional<qint32> processId(const AccessibleRef& element,
                                    const QDeadlineTimer& deadline) override;
    std::optional<TextRange> selectedRange(const AccessibleRef& element,
                                           const QDeadlineTimer& deadline) override;
    std::optional<CaretContext> caretContext(const AccessibleRef& element, int maxCharacters,
                                             const QDeadlineTimer& deadline) override;
    std::optional<QString> text(const AccessibleRef& element, TextRange range,
                                const QDeadlineTimer& deadline) override;
    bool setSelection(const AccessibleRef& element, TextRange range,
                      const QDeadlineTimer& deadline) override;
    std::optional<QString> focusedDocument(qint32 pid, const QDeadlineTimer& deadline) override;

    // UTF-16 length of the first `codePoints` code points of `s`; none when `s` is shorter.
    static std::optional<qsizetype> utf16Length(const QString& s, qint64 codePoints);
    // Code points in the first `units` UTF-16 units of `s`; none when `s` is shorter or the
    // offset falls between the two halves of a surrogate pair.
    static std::optional<qint64> codePointCount(const QString& s, qsizetype units);

    // The accessible references of an "a(so)" answer (children, an application's windows).
    static QList<AccessibleRef> references(const QVariant& answer);

    // The longest single accessibility call so far, in microseconds (for measurements).
    qint64 longestCallMicroseconds() const { return m_longestCallUs; }

private:
    std::optional<bool> countsUtf16(const AccessibleRef& element, const QDeadlineTimer& deadline);
    std::optional<QDBusConnection> bus(const QDeadlineTimer& deadline);
    std::optional<QDBusMessage> call(const QDBusMessage& message, const QDeadlineTimer& deadline);
    std::optional<QList<AccessibleRef>> children(const AccessibleRef& element,
                                                 const QDeadlineTimer& deadline);
    std::optional<quint64> states(const AccessibleRef& element, const QDeadlineTimer& deadline);
    std::optional<QVariant> property(const AccessibleRef& element, const QString& interface,
                                     const QString& name, const QDeadlineTimer& deadline);
    std::optional<QString> rawText(const AccessibleRef& element, qint64 start, qint64 end,
                                   const QDeadlineTimer& deadline);
    std::optional<QString> documentIn(const AccessibleRef& window, const QDeadlineTimer& deadline);
    std::optional<AccessibleRef> focusIn(const AccessibleRef& window,
                                         const QDeadlineTimer& deadline);
    std::optional<AccessibleRef> activeWindowFocus(const AccessibleRef& app,
                                                   const QDeadlineTimer& deadline);
    std::optional<AccessibleRef> searchedFocus(const QDeadlineTimer& deadline);
    std::optional<AccessibleRef> focusOfProcess(qint64 pid, const QDeadlineTimer& deadline);
    std::optional<AccessibleRef> collectionFocus(const QString& service,
                                                 const QDeadlineTimer& deadline);
    bool stillFocused(const AccessibleRef& element, const QDeadlineTimer& deadline);
    std::optional<qint64> servicePid(const QString& service, const QDeadlineTimer& deadline);
    void listen(QDBusConnection& bus);

    QString m_connectionName;
    QHash<QString, bool> m_utf16Services; // bus names are never reused while a bus runs
    QHash<QString, qint64> m_pids;
    bool m_connected = false;
    std::function<std::optional<qint64>()> m_frontPid;
    AtSpiFocusListener m_listener;
    BusHooks m_hooks; // m_listener's, on the connection named m_connectionName
    bool m_listening = false;
    qint64 m_longestCallUs = 0;
};
