#pragma once
// Diagnostic recordings on disk. DiagnosticFolder owns the folder and the one serial worker
// thread on which every file of it is written, pruned and removed; DiagnosticRecorder
// collects one recording's audio and hands it to the folder when the session ends. The
// recordings hold the user's voice: files are 0600, the folder 0700, nothing leaves the
// machine.
#include "core/diagnostics/DiagnosticRecording.h"

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class DiagnosticFolder
{
public:
    // $XDG_DATA_HOME/dev.ombrix.mac/diagnostics, beside the history file.
    static QString defaultPath();

    // `openUrl` shows a folder in the desktop's file manager.
    explicit DiagnosticFolder(QString path = defaultPath(),
                              std::function<bool(const QUrl&)> openUrl = {});
    // Waits for the writes and removals already queued.
    ~DiagnosticFolder();
    DiagnosticFolder(const DiagnosticFolder&) = delete;
    DiagnosticFolder& operator=(const DiagnosticFolder&) = delete;

    const QString& path() const { return m_path; }

    // Queues the WAV file and the sidecar of one recording, then the pruning down to
    // DiagnosticRecording::limit recordings. A failure is logged.
    void save(QByteArray pcm, DiagnosticEntry entry);
    // Queues the removal of every recording's files; other files stay. Returns at once.
    void deleteAll();
    // Creates the folder when missing (a failure is ignored) and opens it.
    void showInFinder();

private:
    void run(std::function<void()> work);

    QString m_path;
    std::function<bool(const QUrl&)> m_openUrl;
    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread
};

// One recording's copy of the audio sent to the gateway. Appends come from the audio thread,
// finish from the GUI thread.
class DiagnosticRecorder
{
public:
    DiagnosticRecorder(DiagnosticFolder& folder, SessionKind kind, DictationMode mode,
                       QDateTime date = QDateTime::currentDateTimeUtc());

    // Dropped once the recording is finished.
    void append(const QByteArray& chunk);
    // Once: ends the recording and queues its files; later calls do nothing.
    void finish(const QString& raw, const QString& text,
                const std::optional<QString>& reason = std::nullopt,
                const std::optional<QString>& error = std::nullopt);

private:
    DiagnosticFolder& m_folder;
    const QDateTime m_date;
    const SessionKind m_kind;
    const DictationMode m_mode;
    QMutex m_lock; // guards m_pcm and m_done
    QByteArray m_pcm;
    bool m_done = false;
};
