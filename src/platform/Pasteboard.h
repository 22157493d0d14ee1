#pragma once
// One of the desktop's pasteboards (the clipboard, or the primary selection) with every
// format it holds, a change counter, and the transient marker for clipboard managers.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class Pasteboard
{
public:
    // What a pasteboard held: every format with its data, in the owner's order.
    struct Snapshot
    {
        QList<std::pair<QString, QByteArray>> formats;
        bool operator==(const Snapshot&) const = default;
    };

    virtual ~Pasteboard() = default;
    // A copy of every format. None when the contents could not be read whole (the owner
    // vanished or stopped answering mid-read), so a caller never restores half of them.
    virtual std::optional<Snapshot> snapshot() = 0;
    // Replaces the contents with plain text marked as secret for clipboard managers
    // ("x-kde-passwordManagerHint"), which neither keep nor show such entries.
    virtual void setTransientText(const QString& text) = 0;
    // Replaces the contents with plain text, unmarked.
    virtual void setText(const QString& text) = 0;
    // Replaces the contents with a snapshot's formats; an empty snapshot clears it.
    virtual void restore(const Snapshot& snapshot) = 0;
    // Bumped by every change of the contents, ours and everyone else's.
    virtual qint64 changeCount() const = 0;
    // True while this process still holds the contents it last wrote.
    virtual bool ownsContents() const = 0;
    // True once another client has read the contents this process last wrote (a format other
    // than the transient marker); false from each write of ours until then. Reads of this
    // pasteboard's own (`snapshot`, `text`) do not count.
    virtual bool contentsDelivered() const = 0;
    // The plain text now held, if any.
    virtual std::optional<QString> text() const = 0;
};
