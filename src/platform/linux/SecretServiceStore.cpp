/*
 * Runs keyring jobs on one worker thread while the caller blocks for the answer. read(), write()
 * and remove() hand run() a function that makes their job; run() queues it to the worker, waits on
 * a semaphore and copies the result out of a shared Pending. A call made on the worker thread
 * itself would hold up its own job until the timeout.
 */
#include "platform/linux/SecretServiceStore.h"

#include "core/common/Log.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <qt6keychain/keychain.h>

// Starts as an error, so an outcome that was not filled in does not pass for success.
struct SecretServiceStore::Outcome
{
    QKeychain::Error error = QKeychain::OtherError;
    QString message;
    QByteArray data;
};

namespace {

// Shared between a caller that may give up waiting and the job that answers later.
struct Pending
{
    // Released once the fields below are written; run() waits on it.
    QSemaphore done;
    QMutex mutex;
    QKeychain::Error error = QKeychain::OtherError;
    QString message;
    QByteArray data;
};

QThread* jobThread = nullptr;

void stopJobThread()
{
    if (!jobThread)
        return;
    jobThread->quit();
    jobThread->wait();
}

// The one thread of every keyring job in the process, started on first use and stopped
// when the application object is destroyed.
QObject* jobWorker()
{
    // A function-local static is initialised once even when several threads make the first call
    // together, so there is one worker and one thread.
    static QObject* worker = [] {
        jobThread = new QThread;
        jobThread->setObjectName(QStringLiteral("SecretStore"));
        auto* w = new QObject;
        w->moveToThread(jobThread);
        QObject::connect(jobThread, &QThread::finished, w, &QObject::deleteLater);
        jobThread->start();
        qAddPostRoutine(stopJobThread);
        return w;
    }();
    return worker;
}

} // namespace

SecretServiceStore::SecretServiceStore(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{}

template <typename MakeJob> SecretServiceStore::Outcome SecretServiceStore::run(MakeJob makeJob)
{
    // Owned jointly by this call and the job's handlers, so a job that finishes after the timeout
    // still writes to live memory.
    auto pending = std::make_shared<Pending>();
    QObject* worker = jobWorker();
    QMetaObject::invokeMethod(
        worker,
        [worker, makeJob, pending] {
            // The job is made here, not in the caller, so that it belongs to the worker thread and
            // its event loop. For the same reason the factories capture their arguments by value:
            // they may run after the caller has left.
            QKeychain::Job* job = makeJob();
            // Secrets go to the secret service or nowhere, never into a settings file.
            job->setInsecureFallback(false);
            job->setAutoDelete(true);
            QObject::connect(job, &QKeychain::Job::finished, worker, [pending](QKeychain::Job* j) {
                {
                    QMutexLocker lock(&pending->mutex);
                    pending->error = j->error();
                    pending->message = j->errorString();
                    // The other kinds of job carry no data back, so theirs stays empty.
                    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j))
                        pending->data = read->binaryData();
                }
                pending->done.release();
            });
            job->start();
        },
        Qt::QueuedConnection);

    Outcome outcome;
    // Giving up does not cancel the job: a write reported as failed here may still reach the
    // keyring later.
    if (!pending->done.tryAcquire(1, int(m_timeout.count()))) {
        outcome.error = QKeychain::NoBackendAvailable;
        outcome.message = QStringLiteral("the secret service did not answer in time");
        return outcome;
    }
    QMutexLocker lock(&pending->mutex);
    outcome.error = pending->error;
    outcome.message = pending->message;
    outcome.data = pending->data;
    return outcome;
}

std::optional<QByteArray> SecretServiceStore::read(const QString& service, const QString& account)
{
    const Outcome outcome = run([service, account] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(account);
        return job;
    });
    // An entry that is missing and a failed read both give nullopt; only the failure is logged.
    if (outcome.error == QKeychain::NoError)
        return outcome.data;
    if (outcome.error != QKeychain::EntryNotFound)
        qCWarning(logApp).noquote() << "keyring read failed:" << outcome.message;
    return std::nullopt;
}

bool SecretServiceStore::write(const QString& service, const QString& account,
                               const QByteArray& data)
{
    const Outcome outcome = run([service, account, data] {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(account);
        job->setBinaryData(data);
        return job;
    });
    if (outcome.error == QKeychain::NoError)
        return true;
    qCWarning(logApp).noquote() << "keyring write failed:" << outcome.message;
    return false;
}

bool SecretServiceStore::remove(const QString& service, const QString& account)
{
    const Outcome outcome = run([service, account] {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(account);
        return job;
    });
    // Removing an entry that is not there counts as done, so a repeated remove succeeds.
    if (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound)
        return true;
    qCWarning(logApp).noquote() << "keyring delete failed:" << outcome.message;
    return false;
}
