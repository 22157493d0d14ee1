#pragma once
// A pasteboard of a Wayland seat through the data-control protocol: the clipboard, or the
// primary selection that terminals paste on Shift+Insert, read and replaced without the
// keyboard focus (a toolkit client without the focus cannot own the clipboard there).
//
// It speaks to the compositor over a Wayland connection of its own, served by a thread of
// its own: a paste target's request for the contents is answered at once, whatever the GUI
// thread is doing meanwhile. The calls below come from one thread (the GUI thread) and wait
// for the connection's thread to do their part.
#include "platform/Pasteboard.h"

#include <QList>

#include <memory>

class DataControlPasteboard : public Pasteboard
{
public:
    enum class Selection { clipboard, primary };

    // The same rules as the toolkit's pasteboard on X11: the marker clipboard managers honour,
    // when an owner counts as stalled, and what a snapshot keeps at most.
    static constexpr const char* secretMarker = "x-kde-passwordManagerHint";
    static constexpr int stalledReadMs = 1000;
    static constexpr qint64 defaultSnapshotLimit = 16 * 1024 * 1024;

    // Connects to the compositor named by WAYLAND_DISPLAY. Without the protocol (or, for the
    // primary selection, without its second version) the pasteboard is not `available` and
    // holds nothing.
    explicit DataControlPasteboard(Selection selection = Selection::clipboard,
                                   qint64 snapshotLimit = defaultSnapshotLimit);
    ~DataControlPasteboard() override;
    DataControlPasteboard(const DataControlPasteboard&) = delete;
    DataControlPasteboard& operator=(const DataControlPasteboard&) = delete;

    // Whether the compositor offers what this pasteboard needs.
    bool available() const;

    std::optional<Snapshot> snapshot() override;
    void setTransientText(const QString& text) override;
    void setText(const QString& text) override;
    void restore(const Snapshot& snapshot) override;
    qint64 changeCount() const override;
    bool ownsContents() const override;
    bool contentsDelivered() const override;
    std::optional<QString> text() const override;

    // The formats plain text is offered in: what toolkits and X clients (through Xwayland)
    // ask for.
    static QList<std::pair<QString, QByteArray>> textFormats(const QString& text);

private:
    // The Wayland connection and the thread that serves it.
    class Connection;
    std::unique_ptr<Connection> m_connection;
};
