#include "platform/linux/ClipboardPasteboard.h"

#include "core/common/Log.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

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
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(secretMarker), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data, m_mode);
}

void ClipboardPasteboard::setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, m_mode);
}

void ClipboardPasteboard::restore(const Snapshot& snapshot)
{
    if (snapshot.formats.isEmpty()) {
        QGuiApplication::clipboard()->clear(m_mode);
        return;
    }
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : snapshot.formats)
        data->setData(format, bytes);
    QGuiApplication::clipboard()->setMimeData(data, m_mode);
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
    return data->text();
}
