#include "platform/linux/ClipboardPasteboard.h"

#include "core/common/Log.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

#include <utility>

// Contents of ours that note when another client reads them. As the owner on X11 the toolkit
// answers each conversion request of another client by reading a format from this object;
// our own reads (the snapshot, the text) go through it as well and are left out.
class DeliveryMimeData : public QMimeData
{
public:
    mutable bool delivered = false;

    // Our own read of some contents, which must not count as a delivery. Only the contents
    // read are exempt: while a snapshot waits on another owner, the toolkit still answers
    // other clients' requests for what we hold. GUI thread.
    class OwnRead
    {
    public:
        explicit OwnRead(const QMimeData* data)
            : m_outer(std::exchange(reading, data))
        {}
        ~OwnRead() { reading = m_outer; }
        OwnRead(const OwnRead&) = delete;
        OwnRead& operator=(const OwnRead&) = delete;

    private:
        const QMimeData* m_outer;
    };

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override
    {
        // A clipboard manager reads the marker to learn it must skip the contents: no paste.
        if (reading != this && format != QLatin1String(ClipboardPasteboard::secretMarker))
            delivered = true;
        return QMimeData::retrieveData(format, type);
    }

private:
    static inline const QMimeData* reading = nullptr;
};

ClipboardPasteboard::ClipboardPasteboard(QClipboard::Mode mode, qint64 snapshotLimit)
    : m_mode(mode)
    , m_snapshotLimit(snapshotLimit)
{
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
                     [this](QClipboard::Mode changed) {
                         if (changed == m_mode)
                             ++m_changes;
                     });
}

std::optional<Pasteboard::Snapshot> ClipboardPasteboard::snapshot()
{
    Snapshot out;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(m_mode);
    if (!data)
        return out;
    const DeliveryMimeData::OwnRead own(data);
    QElapsedTimer listing;
    listing.start();
    const QStringList formats = data->formats();
    if (formats.isEmpty() && listing.elapsed() >= stalledReadMs) {
        qCInfo(logApp) << "pasteboard owner stopped answering; nothing will be restored";
        return std::nullopt;
    }
    qint64 kept = 0;
    for (const QString& format : formats) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray bytes = data->data(format);
        if (bytes.isEmpty()) {
            if (timer.elapsed() >= stalledReadMs) {
                qCInfo(logApp) << "pasteboard owner stopped answering; nothing will be restored";
                return std::nullopt;
            }
            continue; // a format the owner lists but cannot give
        }
        kept += bytes.size();
        if (kept > m_snapshotLimit) {
            // Never restored in part: our text stays, which is what the user dictated.
            qCInfo(logApp) << "pasteboard contents over" << m_snapshotLimit
                           << "bytes; nothing will be restored";
            return std::nullopt;
        }
        out.formats.append({format, bytes});
    }
    return out;
}

void ClipboardPasteboard::setTransientText(const QString& text)
{
    auto* data = new DeliveryMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(secretMarker), QByteArrayLiteral("secret"));
    write(data);
}

void ClipboardPasteboard::setText(const QString& text)
{
    auto* data = new DeliveryMimeData;
    data->setText(text);
    write(data);
}

void ClipboardPasteboard::restore(const Snapshot& snapshot)
{
    if (snapshot.formats.isEmpty()) {
        QGuiApplication::clipboard()->clear(m_mode);
        return;
    }
    auto* data = new DeliveryMimeData;
    for (const auto& [format, bytes] : snapshot.formats)
        data->setData(format, bytes);
    write(data);
}

void ClipboardPasteboard::write(DeliveryMimeData* data)
{
    m_written = data;
    QGuiApplication::clipboard()->setMimeData(data, m_mode);
}

bool ClipboardPasteboard::contentsDelivered() const
{
    return m_written && m_written->delivered;
}

bool ClipboardPasteboard::ownsContents() const
{
    QClipboard* c = QGuiApplication::clipboard();
    switch (m_mode) {
    case QClipboard::Selection:
        return c->ownsSelection();
    case QClipboard::FindBuffer:
        return c->ownsFindBuffer();
    case QClipboard::Clipboard:
        break;
    }
    return c->ownsClipboard();
}

std::optional<QString> ClipboardPasteboard::text() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(m_mode);
    if (!data || !data->hasText())
        return std::nullopt;
    const DeliveryMimeData::OwnRead own(data);
    return data->text();
}
