#pragma once
// The clipboard of a GNOME Wayland session without the keyboard focus. mutter gives the
// clipboard only to the focused window, and offers no data-control; its own remote-desktop
// session (org.gnome.Mutter.RemoteDesktop, GNOME's private interface, which asks nobody) may
// own the clipboard, read it and hear of its changes. So this pasteboard holds one such
// session, for the clipboard only: it is never started and never sends a key. The session ends
// with the D-Bus connection that made it, so the pasteboard keeps a connection of its own for
// its whole life. GUI thread.
#include "platform/Pasteboard.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class MutterClipboardPasteboard : public QObject, public Pasteboard
{
    Q_OBJECT
public:
    // Which road a GNOME Wayland session's clipboard takes.
    enum class Road {
        portal, // the desktop portal has a Clipboard interface: the public road is preferred
        mutter, // no portal clipboard, but mutter's remote-desktop service is there
        none,   // neither: only the toolkit's clipboard, which needs the focus
    };
    // Asks the session bus. A portal that offers a Clipboard interface wins over mutter's
    // private one even where both exist.
    static Road road(const QDBusConnection& bus);

    static constexpr const char* secretMarker = "x-kde-passwordManagerHint";
    // As for the toolkit's clipboard: a read stalled this long means the owner stopped
    // answering, and a snapshot keeps at most this much of all formats together.
    static constexpr int stalledReadMs = 1000;
    static constexpr qint64 defaultSnapshotLimit = 16 * 1024 * 1024;

    explicit MutterClipboardPasteboard(qint64 snapshotLimit = defaultSnapshotLimit,
                                       QObject* parent = nullptr);
    ~MutterClipboardPasteboard() override;

    // Whether the session exists and has the clipboard; without it nothing is read or written.
    bool isReady() const { return !m_session.isEmpty(); }

    std::optional<Snapshot> snapshot() override;
    void setTransientText(const QString& text) override;
    void setText(const QString& text) override;
    void restore(const Snapshot& snapshot) override;
    qint64 changeCount() const override { return m_changes; }
    bool ownsContents() const override { return m_owns; }
    bool contentsDelivered() const override { return m_owns && m_delivered; }
    std::optional<QString> text() const override;

private Q_SLOTS:
    void ownerChanged(const QVariantMap& options);
    void transfer(const QString& mimeType, uint serial);

private:
    using Formats = QList<std::pair<QString, QByteArray>>;
    void write(const Formats& formats);
    bool setSelection(const QVariantMap& options);
    // One format of another owner. None when the read failed or stalled; `limit` caps it.
    std::optional<QByteArray> read(const QString& mimeType, qint64 limit) const;

    QString m_connectionName;
    QDBusConnection m_bus;
    QString m_session; // the session's object path; empty when none could be made
    qint64 m_snapshotLimit;

    qint64 m_changes = 0;
    bool m_owns = false;
    Formats m_contents;         // what we offer while we own the clipboard
    QStringList m_foreignTypes; // what another owner offers
    int m_echoes = 0;           // owner changes of our own still to come back
    bool m_delivered = false;
    bool m_keeperRead = false; // mutter's own copy of our text is still to be read
};
