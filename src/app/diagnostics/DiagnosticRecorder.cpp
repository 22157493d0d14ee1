/*
 * Collects a recording's audio in memory and writes it to disk on a worker thread. append()
 * gathers chunks under a lock, finish() takes them out once and passes them with the session's
 * details to DiagnosticFolder::save(), and the worker writes the files and prunes old ones.
 * Saving, deleting and the final quit go through one queue, so they run in the order they were
 * asked for.
 */
#include "app/diagnostics/DiagnosticRecorder.h"

#include "app/history/HistoryFile.h"
#include "core/common/AtomicFile.h"
#include "core/common/Log.h"
#include "core/protocol/PCM.h"
#include "core/protocol/WAVFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace {

// For example, 48000 bytes make 1.5 seconds.
constexpr double pcmBytesPerSecond = 32000.0; // 16 kHz, mono, 16 bits

// Hidden and system files are listed too; which names may go is decided by filesToDelete().
QStringList listNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void removeAll(const QString& folder, const QStringList& names)
{
    for (const QString& name : names)
        QFile::remove(folder + u'/' + name); // one that cannot go is skipped
}

// Runs on the worker thread and returns the error's text, or none on success. An early return also
// skips the pruning.
std::optional<QString> saveNow(const QString& folder, const QByteArray& pcm,
                               const DiagnosticEntry& entry)
{
    if (const auto error = AtomicFile::makeFolders(folder))
        return error->description();
    // Both files share this stem, which ties the sidecar to its audio.
    const QString stem = DiagnosticRecording::baseName(entry.date, DiagnosticRecording::newId(),
                                                       QTimeZone::systemTimeZone());
    const QByteArray wav = WAVFile::make(pcm, PCM::sampleRate, 1);
    const QByteArray json = DiagnosticRecording::jsonData(entry);
    // The WAV file first: when it fails there is no sidecar without its audio.
    if (const auto error = AtomicFile::write(folder + u'/' + stem + QStringLiteral(".wav"), wav))
        return error->description();
    if (const auto error = AtomicFile::write(folder + u'/' + stem + QStringLiteral(".json"), json))
        return error->description();
    // QDir gives an empty list for a folder it cannot read, which would look like nothing to
    // prune.
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("cannot list ") + folder;
    removeAll(folder,
              DiagnosticRecording::filesToDelete(listNames(folder), DiagnosticRecording::limit));
    return std::nullopt;
}

} // namespace

QString DiagnosticFolder::defaultPath()
{
    return QFileInfo(HistoryFile::fileURL()).absolutePath() + QStringLiteral("/diagnostics");
}

DiagnosticFolder::DiagnosticFolder(QString path, std::function<bool(const QUrl&)> openUrl)
    : m_path(std::move(path))
    , m_openUrl(openUrl ? std::move(openUrl)
                        : [](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    m_thread.setObjectName(QStringLiteral("dev.ombrix.diagnostics"));
    // Has no parent, because Qt does not move an object with a parent to another thread. It is
    // deleted when the thread finishes.
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);
}

DiagnosticFolder::~DiagnosticFolder()
{
    // Behind every queued write, so none is lost at quit.
    QThread* thread = &m_thread;
    run([thread] { thread->quit(); });
    m_thread.wait();
}

void DiagnosticFolder::run(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_worker, std::move(work), Qt::QueuedConnection);
}

void DiagnosticFolder::save(QByteArray pcm, DiagnosticEntry entry)
{
    // The work holds its own copies, so it uses no field of the folder object from the worker
    // thread.
    run([folder = m_path, pcm = std::move(pcm), entry = std::move(entry)] {
        if (const auto error = saveNow(folder, pcm, entry))
            qCCritical(logDiagnostics).noquote() << "진단 녹음 저장 실패:" << *error;
    });
}

void DiagnosticFolder::deleteAll()
{
    run([folder = m_path] {
        // A limit of 0 keeps no recording.
        removeAll(folder, DiagnosticRecording::filesToDelete(listNames(folder), 0));
    });
}

void DiagnosticFolder::showInFinder()
{
    // Runs on the calling thread, not through the queue, so the folder exists before it is opened.
    AtomicFile::makeFolders(m_path);
    m_openUrl(QUrl::fromLocalFile(m_path));
}

DiagnosticRecorder::DiagnosticRecorder(DiagnosticFolder& folder, SessionKind kind,
                                       DictationMode mode, QDateTime date)
    : m_folder(folder)
    , m_date(std::move(date))
    , m_kind(kind)
    , m_mode(mode)
{}

void DiagnosticRecorder::append(const QByteArray& chunk)
{
    QMutexLocker locker(&m_lock);
    if (!m_done)
        m_pcm.append(chunk);
}

void DiagnosticRecorder::finish(const QString& raw, const QString& text,
                                const std::optional<QString>& reason,
                                const std::optional<QString>& error)
{
    QByteArray pcm;
    {
        QMutexLocker locker(&m_lock);
        if (m_done)
            return;
        m_done = true;
        // Swapping under the lock is quick and leaves the buffer empty. A chunk arriving at the
        // same time is either wholly included or dropped, and the audio thread does not wait for
        // the save.
        pcm.swap(m_pcm);
    }
    // The length is worked out here, before pcm is moved away below.
    DiagnosticEntry entry{
        m_date, m_kind, m_mode, raw,
        text,   reason, error,  static_cast<double>(pcm.size()) / pcmBytesPerSecond};
    m_folder.save(std::move(pcm), std::move(entry));
}
