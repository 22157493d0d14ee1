/*
 * Keeps a store of project roots and works out which one the application in front belongs to.
 * refresh() copies the roots and posts a folder lookup to the worker thread; the answer is posted
 * back through qApp, checked against m_requestedPid and m_appliedSeq, and only then becomes
 * m_activeRoot. Changes to the store go through update(), which signals and then saves. The store
 * and the flags are touched only in the posted-back steps and direct calls, never by the work on
 * the worker thread.
 */
#include "app/projects/ProjectContext.h"

#include "app/dictation/TerminalIdentifiers.h"
#include "app/history/HistoryFile.h"
#include "core/common/Log.h"
#include "core/settings/Settings.h"
#include "core/vocab/ProjectVocab.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

QString ProjectContext::fileURL()
{
    static const QString url =
        QFileInfo(HistoryFile::fileURL()).absolutePath() + QStringLiteral("/projects.json");
    return url;
}

// m_file takes its path from m_ports, not from the moved-from parameter; this relies on m_ports
// being declared before m_file.
ProjectContext::ProjectContext(Ports ports, QObject* parent)
    : QObject(parent)
    , m_ports(std::move(ports))
    , m_autoEnabled(Settings::projectVocabAuto.get())
    , m_file(m_ports.filePath, logProject)
    , m_worker(new QObject)
{
    // Without usable bytes the store stays empty. Content that decodes as empty is left in place,
    // while any other decode error has the file moved aside before a save can replace it.
    if (const auto bytes = m_file.read()) {
        auto decoded = ProjectVocab::decode(*bytes);
        if (auto* store = std::get_if<ProjectVocabStore>(&decoded))
            m_store = std::move(*store);
        else if (const auto& error = std::get<ProjectVocab::DecodeError>(decoded);
                 error.kind != ProjectVocab::DecodeError::Kind::empty)
            m_file.undecodable(error.description());
    }

    m_timer.setInterval(m_ports.recheckMs);
    connect(&m_timer, &QTimer::timeout, this,
            [this] { refresh(m_ports.frontApp.frontmostApplication()); });

    m_thread.setObjectName(QStringLiteral("dev.ombrix.mac.project"));
    // The worker has no parent because Qt refuses to move a child object to another thread; the
    // finished connection deletes it instead.
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);
}

ProjectContext::~ProjectContext()
{
    // quit() takes effect once the running lookup returns, so wait() can block for that long. The
    // thread must have ended before its QThread member is destroyed.
    m_thread.quit();
    m_thread.wait();
}

void ProjectContext::onProjectThread(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_worker, std::move(work), Qt::QueuedConnection);
}

void ProjectContext::pin(const QString& root)
{
    // Set before the root changes, so that a listener of activeRootChanged that calls active()
    // gets the pinned project even with tracking off.
    m_pinned = true;
    Q_EMIT pinnedChanged();
    setActiveRoot(root);
}

void ProjectContext::setActiveRoot(const std::optional<QString>& root)
{
    m_activeRoot = root;
    Q_EMIT activeRootChanged();
}

void ProjectContext::refresh(const std::optional<RunningApp>& app)
{
    // Leaves the timer and the current project alone, so bringing this application's own window to
    // the front does not lose the project being worked on.
    if (!app || app->pid == QCoreApplication::applicationPid())
        return;
    const bool terminal = TerminalIdentifiers::contains(app->bundleID);
    if (!m_autoEnabled || m_store.projects.isEmpty()) {
        stopTimer();
        return;
    }
    if (terminal)
        startTimer();
    else
        stopTimer();

    // If pid 10 is asked for and then pid 20, m_requestedPid is 20 when the answer for 10 arrives,
    // and that answer is dropped.
    const quint64 seq = ++m_seq;
    m_requestedPid = app->pid;
    QList<QString> roots;
    for (const ProjectVocabRecord& record : m_store.projects)
        roots.append(record.root);
    const qint64 pid = app->pid;
    // The worker only carries this pointer along; it is tested and used back on the GUI thread,
    // since the context may be destroyed while a lookup runs.
    QPointer<ProjectContext> self(this);
    auto findFolder = m_ports.findFolder;
    onProjectThread([self, seq, roots, pid, terminal, findFolder] {
        const std::optional<QString> folder = findFolder ? findFolder(pid, terminal) : std::nullopt;
        if (!folder)
            return; // nothing found: the current project stays
        // An empty root is still passed on and clears the current project, unlike a lookup that
        // found no folder.
        const std::optional<QString> root = ProjectVocab::root(*folder, roots);
        QMetaObject::invokeMethod(
            qApp,
            [self, seq, pid, root] {
                if (!self || self->m_requestedPid != pid || seq < self->m_appliedSeq)
                    return;
                self->m_appliedSeq = seq;
                // Repeated checks of a terminal that stays in the same project emit nothing.
                if (root != self->m_activeRoot)
                    self->setActiveRoot(root);
            },
            Qt::QueuedConnection);
    });
}

void ProjectContext::startTimer()
{
    // Starting an active QTimer would restart its interval, so frequent refreshes could keep
    // putting off the next tick.
    if (!m_timer.isActive())
        m_timer.start();
}

void ProjectContext::stopTimer()
{
    m_timer.stop();
}

void ProjectContext::registerFolder(const QString& folder,
                                    std::function<void(const std::optional<QString>& root)> done)
{
    QPointer<ProjectContext> self(this);
    auto repoRoot = m_ports.repoRoot;
    onProjectThread([self, folder, repoRoot, done] {
        const QString root = repoRoot ? repoRoot(folder) : folder;
        QMetaObject::invokeMethod(
            qApp,
            [self, root, done] {
                if (!self)
                    return;
                // Tested on the raised root rather than the folder given, because the root is what
                // would be stored.
                if (ProjectVocab::isTooBroad(root, self->m_ports.home)) {
                    done(std::nullopt);
                    return;
                }
                // The project is added before the refresh, which gives up on an empty store;
                // otherwise the first project registered would start no tracking. The lookup is
                // still pending when done runs, so activeRoot may not have changed yet.
                self->update([&root](ProjectVocabStore& store) { store.add(root); });
                self->refresh(self->m_ports.frontApp.frontmostApplication());
                done(root);
            },
            Qt::QueuedConnection);
    });
}

void ProjectContext::update(const std::function<void(ProjectVocabStore&)>& change)
{
    change(m_store);
    Q_EMIT storeChanged();
    save();
}

void ProjectContext::save()
{
    const auto error = m_file.write(ProjectVocab::fileData(m_store));
    if (error)
        qCCritical(logProject, "프로젝트 사전 저장 실패: %s", qUtf8Printable(*error));
    // The whole store is written each time: one success saves every change before it.
    if (error.has_value() != m_unsaved) {
        // Only a turn is signalled: saves that fail, fail and succeed emit at the first and the
        // third.
        m_unsaved = error.has_value();
        Q_EMIT unsavedChanged();
    }
}

std::optional<ProjectVocabRecord> ProjectContext::active() const
{
    // Turning tracking off leaves m_activeRoot as it was, so this test is what withholds the
    // project.
    if ((m_autoEnabled || m_pinned) && m_activeRoot)
        return m_store.record(*m_activeRoot);
    return std::nullopt;
}

void ProjectContext::setAuto(bool on)
{
    Settings::projectVocabAuto.set(on);
    m_autoEnabled = on;
    // Switching either way drops the pin; after switching off, active() gives none until a project
    // is pinned.
    m_pinned = false;
    Q_EMIT autoEnabledChanged();
    Q_EMIT pinnedChanged();
    if (on)
        refresh(m_ports.frontApp.frontmostApplication());
    else
        stopTimer();
}

// Takes no sequence number and leaves activeRoot and the store alone, so later lookups do not
// cancel it. With no application or no folder, done receives none.
void ProjectContext::findProject(const std::optional<RunningApp>& app,
                                 std::function<void(const std::optional<QString>& root)> done)
{
    QPointer<ProjectContext> self(this);
    auto findFolder = m_ports.findFolder;
    auto repoRoot = m_ports.repoRoot;
    const std::optional<qint64> pid = app ? std::optional(app->pid) : std::nullopt;
    const bool terminal = app && TerminalIdentifiers::contains(app->bundleID);
    onProjectThread([self, pid, terminal, findFolder, repoRoot, done] {
        std::optional<QString> root;
        if (pid && findFolder) {
            if (const auto folder = findFolder(*pid, terminal))
                root = repoRoot ? repoRoot(*folder) : *folder;
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, root, done] {
                // Once the context is gone done is never called, so a caller must not count on an
                // answer.
                if (self)
                    done(root);
            },
            Qt::QueuedConnection);
    });
}

// Hands over the root as found, without the breadth test that registerFolder makes, and registers
// nothing.
void ProjectContext::resolveRoot(const QString& folder,
                                 std::function<void(const QString& root)> done)
{
    QPointer<ProjectContext> self(this);
    auto repoRoot = m_ports.repoRoot;
    onProjectThread([self, folder, repoRoot, done] {
        const QString root = repoRoot ? repoRoot(folder) : folder;
        QMetaObject::invokeMethod(
            qApp,
            [self, root, done] {
                if (self)
                    done(root);
            },
            Qt::QueuedConnection);
    });
}
