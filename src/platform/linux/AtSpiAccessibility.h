#pragma once
// The accessibility layer over AT-SPI2, spoken directly on the accessibility bus with QtDBus
// (blocking calls that never run the event loop, each with its own time-out). AT-SPI has no
// system-wide focused element: the focus is found in the active window of an application.
// AT-SPI counts text offsets in code points; they are turned into UTF-16 units here (except
// for Qt applications, whose bridge already counts UTF-16 units).
#include "platform/Accessibility.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>

class AtSpiAccessibility : public Accessibility
{
public:
    AtSpiAccessibility();
    ~AtSpiAccessibility() override;

    bool isTrusted(const QDeadlineTimer& deadline) override;
    std::optional<AccessibleRef> focusedElement(const QDeadlineTimer& deadline) override;
    std::optional<Role> role(const AccessibleRef& element, const QDeadlineTimer& deadline) override;
    std::optional<qint32> processId(const AccessibleRef& element,
                                    const QDeadlineTimer& deadline) override;
    std::optional<TextRange> selectedRange(const AccessibleRef& element,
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

    QString m_connectionName;
    QHash<QString, bool> m_utf16Services; // bus names are never reused while a bus runs
    bool m_connected = false;
};
