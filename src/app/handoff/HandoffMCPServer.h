#pragma once
// ombrix --handoff-mcp: the approval server the coding agent starts for one run (an MCP
// server over standard input and output with the one tool "approve"). Before a tool call that
// is not allowed in advance the agent calls it; the server asks the running application over
// the session bus and tells the agent to go ahead or to refuse. No display, no window.
//
// Lines are handled one at a time in arrival order; while a question waits for the user no
// further line is read. A line longer than maxLine is dropped up to its line feed, unread and
// unanswered, as any line that is no request. Standard output carries only replies; nothing is
// written to standard error (log lines go to the system log).
#include "core/handoff/HandoffApproval.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

class ApprovalBus;

class HandoffMCPServer : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        std::optional<QString> testAnswer; // a fixed answer: no question is ever asked
        double timeout = 60;               // seconds one question waits
        bool operator==(const Options&) const = default;
    };

    // The test answer follows the first "--test-approve" of the arguments; the wait is the
    // value of QV_HANDOFF_APPROVE_TIMEOUT (none: unset) by waitSeconds.
    static Options options(const QStringList& arguments, const std::optional<QString>& timeout);
    // A plain finite decimal number of seconds; anything else (blanks, units, exponents,
    // infinities) means 60.
    static double waitSeconds(const std::optional<QString>& value);

    // The longest line read; a request is a few kilobytes.
    static constexpr qsizetype maxLine = 8 * 1024 * 1024;

    // The mode's entry: serves standard input until it closes, then answers 0. Started with
    // standard input closed it answers 0 at once: there is no agent to serve.
    static int run(int& argc, char** argv, const QStringList& arguments);

    // Reads inFd, writes replies to outFd and asks over the session bus.
    HandoffMCPServer(Options options, int inFd, int outFd, QObject* parent = nullptr);
    ~HandoffMCPServer() override;

Q_SIGNALS:
    // Standard input closed and every line before it is answered.
    void finished();

private:
    void readInput();
    void take(const char* bytes, qsizetype size);
    void handleLines();
    void handle(const QByteArray& line);
    void ask(const QString& summary);
    void answerHeard(const QString& sender, const QVariantMap* info);
    void settle(std::optional<HandoffApproval::Answer> answer);
    void write(const QByteArray& reply);

    struct Call
    {
        QByteArray id;
        QString toolName;
        QJsonObject input;
    };
    struct Question
    {
        QString id;
        QString owner; // the unique name that was asked; only it may answer
    };

    Options m_options;
    std::unique_ptr<ApprovalBus> m_bus;
    int m_inFd;
    int m_outFd;
    QSocketNotifier m_input;
    QByteArray m_buffer;
    qsizetype m_scanned = 0; // the buffer's first line has no line feed before this
    bool m_dropping = false; // inside a line over maxLine, until its line feed
    bool m_endOfInput = false;
    bool m_allowAll = false;
    std::optional<Call> m_call;         // the approval call being decided
    std::optional<Question> m_question; // its question to the application
    QTimer m_wait;
};
