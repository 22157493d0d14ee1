#pragma once
// What was inserted last, in which application and when. Positions and lengths of text
// are UTF-16 code units, the unit of the accessibility text ranges the core receives.
#include <QDateTime>
#include <QString>

struct LastInsertion
{
    QString prefix; // the spacing typed before the body: "" or " "
    QString body;   // the text typed after the prefix; after a replacement, the new text
    QString raw;    // the raw transcript, what a revert puts in place of the body
    qint32 pid = 0; // the process that received the text
    QDateTime at;   // the insertion, or the last replacement, deletion or restore

    // The exact text that stands in the application.
    QString inserted() const { return prefix + body; }

    bool operator==(const LastInsertion&) const = default;
};
