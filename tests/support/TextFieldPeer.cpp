/*
 * Exchanges JSON objects, one per line, with a child process: commands go to its standard input,
 * and read() splits its output into reports. A "text" report also updates m_fields, and each
 * report joins m_reports, where waitForReport() takes the one wanted and drops those before it.
 * start() must come first, since the commands write to the running process. waitForText() looks at
 * m_fields instead of the reports, so it still succeeds when an earlier wait has dropped the
 * "text" report.
 */
#include "TextFieldPeer.h"

#include "TestEnv.h"

#include <QJsonDocument>

TextFieldPeer::TextFieldPeer()
{
    m_process.setProgram(QStringLiteral(OMBRIX_TEXT_FIELD_BIN));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { read(); });
}

TextFieldPeer::~TextFieldPeer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A normal exit is asked for first, and closing the channel gives the child the end of its
    // input as well; only a child still running after two seconds is killed.
    m_process.write("{\"cmd\":\"quit\"}\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool TextFieldPeer::start(int timeoutMs)
{
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    return waitForReport(
        [](const QJsonObject& r) { return r.value("event").toString() == u"ready"; }, timeoutMs);
}

void TextFieldPeer::read()
{
    m_pending += m_process.readAllStandardOutput();
    // Output can break off inside a line: of `{"a":1}\n{"b"` the first object is taken, and `{"b"`
    // stays in m_pending until its newline arrives.
    for (qsizetype nl; (nl = m_pending.indexOf('\n')) >= 0;) {
        const QJsonObject r = QJsonDocument::fromJson(m_pending.left(nl)).object();
        m_pending.remove(0, nl + 1);
        if (r.value("event").toString() == u"text")
            m_fields.insert(r.value("field").toString(), r.value("text").toString());
        m_reports.append(r);
    }
}

bool TextFieldPeer::waitForReport(const std::function<bool(const QJsonObject&)>& pred,
                                  int timeoutMs)
{
    QJsonObject found;
    const bool ok = testenv::waitFor(
        [&] {
            read();
            for (qsizetype i = 0; i < m_reports.size(); ++i) {
                if (pred(m_reports.at(i))) {
                    found = m_reports.takeAt(i);
                    // With a match at index 2, takeAt() leaves the two older reports at 0 and 1,
                    // and both go; later ones stay for the next wait.
                    m_reports.remove(0, i); // earlier reports are stale now
                    return true;
                }
            }
            // An exited child reports nothing more, so the wait ends early; found is then empty,
            // which makes the result false.
            return m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    return ok && !found.isEmpty();
}

bool TextFieldPeer::command(const QJsonObject& cmd, int timeoutMs)
{
    m_process.write(QJsonDocument(cmd).toJson(QJsonDocument::Compact) + '\n');
    const QString name = cmd.value("cmd").toString();
    return waitForReport(
        [&](const QJsonObject& r) {
            return r.value("event").toString() == u"done" && r.value("cmd").toString() == name;
        },
        timeoutMs);
}

bool TextFieldPeer::set(const QString& field, const QString& text)
{
    return command({{"cmd", "set"}, {"field", field}, {"text", text}}) && waitForText(field, text);
}

bool TextFieldPeer::focus(const QString& field)
{
    if (!command({{"cmd", "focus"}, {"field", field}}))
        return false;
    // Already focused fields report nothing new; ask for the state instead of waiting.
    return true;
}

bool TextFieldPeer::caret(const QString& field, int pos)
{
    return command({{"cmd", "caret"}, {"field", field}, {"pos", pos}});
}

bool TextFieldPeer::select(const QString& field, int start, int end)
{
    return command({{"cmd", "select"}, {"field", field}, {"start", start}, {"end", end}});
}

bool TextFieldPeer::copy(const QString& text, bool image, const QString& mode)
{
    return command({{"cmd", "copy"}, {"text", text}, {"image", image}, {"mode", mode}});
}

QJsonObject TextFieldPeer::clipboard(const QString& mode)
{
    // Not sent through command(), which would wait for "done" and drop a "clipboard" report that
    // came before it.
    m_process.write(QJsonDocument(QJsonObject{{"cmd", "clipboard"}, {"mode", mode}})
                        .toJson(QJsonDocument::Compact) +
                    '\n');
    QJsonObject out;
    waitForReport(
        [&](const QJsonObject& r) {
            if (r.value("event").toString() != u"clipboard")
                return false;
            out = r;
            return true;
        },
        5000);
    return out;
}

bool TextFieldPeer::waitForText(const QString& field, const QString& expected, int timeoutMs)
{
    return testenv::waitFor(
        [&] {
            read();
            return m_fields.value(field) == expected;
        },
        timeoutMs);
}
