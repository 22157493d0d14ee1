/*
 * Wires the project parts together and owns the thread pool their scans run on. The import asks
 * for a new scanner per scan, made from the shared config, which the constructor body completes
 * with the pool and the common-word test. Members are destroyed in reverse order, so the import
 * cancels its scan before the pool waits for it.
 */
#include "app/projects/ProjectServices.h"

#include "core/common/Log.h"
#include "core/vocab/SpellChecker.h"

namespace {

ProjectFolders::Config withDocuments(ProjectFolders::Config config, Accessibility* documents)
{
    if (documents)
        config.accessibility = documents;
    return config;
}

} // namespace

ProjectServices::ScanPool::ScanPool(std::chrono::milliseconds quitLimit)
    : m_pool(new QThreadPool)
    , m_quitLimit(quitLimit)
{
    m_pool->setObjectName(QStringLiteral("dev.ombrix.mac.scan"));
}

ProjectServices::ScanPool::~ScanPool()
{
    // True means that the threads are done, so the delete cannot block.
    if (m_pool->waitForDone(int(m_quitLimit.count()))) {
        delete m_pool;
        return;
    }
    // Every scan was cancelled: one that wakes up delivers nothing.
    qCWarning(logProject) << "끝나지 않은 프로젝트 스캔을 두고 끝냅니다";
}

// The order of the members matters: m_pool reads quitLimit before `config` is moved from, and the
// later ones read m_config, not the emptied parameter.
ProjectServices::ProjectServices(Config config, FrontAppMonitor& frontApp,
                                 SpellChecker* spellChecker, Accessibility* documents)
    : m_pool(config.quitLimit)
    , m_config(std::move(config))
    , m_folders(withDocuments(m_config.folders, documents))
    , m_context(ProjectContext::Ports{
          .frontApp = frontApp,
          .findFolder = [this](qint64 pid,
                               bool terminal) { return m_folders.findFolder(pid, terminal); },
          .repoRoot =
              [this](const QString& folder) {
                  return ProjectScanner::repoRoot(folder, m_config.scanner);
              },
          .home = m_config.folders.home,
          .filePath = m_config.projectsFile,
          .recheckMs = m_config.recheckMs,
      })
    , m_suggestions(m_context, m_config.suggestionsFile)
    , m_import(m_context, [this] { return ProjectScanner::create(m_config.scanner); })
{
    // Set after the callbacks above were made, yet seen by them, as they read m_config when
    // called.
    m_config.scanner.pool = m_pool.get();
    if (!m_config.scanner.isCommon && spellChecker) {
        // Scans may overlap (a cancelled one finishes its file); the checker takes one.
        auto lock = m_spellLock;
        // The lambda shares ownership of the mutex, so a thread left behind at quit still has a
        // valid lock.
        m_config.scanner.isCommon = [lock, spellChecker](const QString& word) {
            QMutexLocker locker(lock.get());
            return spellChecker->isCommon(word);
        };
    }
}
