#pragma once
// A pasteboard over QClipboard: the clipboard, or the primary selection that terminals paste
// on Shift+Insert. Lives on the GUI thread.
#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QObject>
#include <QPointer>

class DeliveryMimeData;

class ClipboardPasteboard : public QObject, public Pasteboard
{
public:
    // The MIME type clipboard managers honour for contents they must neither keep nor show.
    static constexpr const char* secretMarker = "x-kde-passwordManagerHint";
    // A read that fails after this long means the owner stopped answering: give up on the
    // rest rather than wait out the toolkit's time-out once per format.
    static constexpr int stalledReadMs = 1000;
    // What a snapshot keeps at most of all formats together. Beyond it the contents are not
    // kept (none is restored), so a huge image copied elsewhere is not held in memory, nor
    // put back in part.
    static constexpr qint64 defaultSnapshotLimit = 16 * 1024 * 1024;

    explicit ClipboardPasteboard(QClipboard::Mode mode = QClipboard::Clipboard,
                                 qint64 snapshotLimit = defaultSnapshotLimit);

    std::optional<Snapshot> snapshot() override;
    void setTransientText(const QString& text) override;
    void setText(const QString& text) override;
    void restore(const Snapshot& snapshot) override;
    qint64 changeCount() const override { return m_changes; }
    bool ownsContents() const override;
    bool contentsDelivered() const override;
    std::optional<QString> text() const override;

private:
    void write(DeliveryMimeData* data);

    QClipboard::Mode m_mode;
    qint64 m_snapshotLimit;
    qint64 m_changes = 0;
    // What we last wrote, while the clipboard keeps it; the toolkit deletes it when replaced.
    QPointer<DeliveryMimeData> m_written;
};
