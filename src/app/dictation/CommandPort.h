#pragma once
// What carries out command sessions for the dictation flow (the delegate). The flow records
// the session and ends it; the port decides what the result does. GUI thread.
#include "core/protocol/Protocol.h"

#include <QString>

#include <optional>

class CommandPort
{
public:
    // How an outcome is told: an overlay notice and an announcement of the same text.
    struct Notice
    {
        QString text;
        bool ok = false;
        bool operator==(const Notice&) const = default;
    };

    virtual ~CommandPort() = default;

    // A recording begins: whatever a transcript of an earlier session did, its result is no
    // longer coming.
    virtual void recordingStarted() {}
    // A transcript of what was said in a command session, before its result. A pending tool
    // approval and the local spoken commands are answered here.
    virtual void transcriptHeard(const QString&) {}
    // The session's result: a command, or a final text taken as an unknown command. Answers
    // the notice that tells the outcome, nothing when the outcome was told already (or goes
    // untold). The session ends once this returns.
    virtual std::optional<Notice> commandDone(const CommandResult& result) = 0;
};
