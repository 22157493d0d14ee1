#pragma once
// Drives the text-field peer (tests/support/text-field): a Qt window with a line edit, a text
// edit, a password field and a button, seen over AT-SPI like any application. Commands go to
// its standard input, its reports come back from its standard output (see its main.cpp).
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>

#include <functional>

class TextFieldPeer
{
public:
    TextFieldPeer();
    ~TextFieldPeer();

    // Starts the window and waits until it is shown and active.
    bool start(int timeoutMs = 10000);
    qint64 pid() const { return m_process.processId(); }
    QProcess& raw() { return m_process; }

    // Sends a command and waits for its "done" report.
    bool command(const QJsonObject& cmd, int timeoutMs = 5000);
    bool set(const QString& field, const QString& text);
    bool focus(const QString& field); // also waits for the focus report
    bool caret(const QString& field, int pos);
    bool select(const QString& field, int start, int end);
    bool copy(const QString& text, bool image, const QString& mode = QStringLiteral("clipboard"));
    // What the peer reads from the clipboard (or "selection"): its "clipboard" report.
    QJsonObject clipboard(const QString& mode = QStringLiteral("clipboard"));

    // The last text reported for a field.
    QString text(const QString& field) const { return m_fields.value(field); }
    // Waits until the field reports `expected`.
    bool waitForText(const QString& field, const QString& expected, int timeoutMs = 5000);

private:
    void read();
    bool waitForReport(const std::function<bool(const QJsonObject&)>& pred, int timeoutMs);

    QProcess m_process;
    QByteArray m_pending;
    QList<QJsonObject> m_reports; // not yet consumed by a wait
    QMap<QString, QString> m_fields;
};
