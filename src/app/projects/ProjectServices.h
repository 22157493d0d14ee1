#pragma once
// The project vocabulary's long-lived parts as the application holds them: the folder
// probes, the current project and its store, the suggestions, the shared import, and the
// scans they start. Built once by the delegate; GUI thread.
#include "app/projects/ProjectContext.h"
#include "app/projects/ProjectFolders.h"
#include "app/projects/ProjectScanner.h"
#include "app/projects/VocabImport.h"
#include "app/projects/VocabSuggestions.h"

#include <QMutex>
#include <QThreadPool>

#include <chrono>
#include <memory>

class SpellChecker;

class ProjectServices
{
public:
    struct Config
    {
        ProjectFolders::Config folders = ProjectFolders::Config::system();
        ProjectScanner::Config scanner = ProjectScanner::Config::system();
        QString projectsFile = ProjectContext::fileURL();
        QString suggestionsFile = VocabSuggestions::fileURL();
        int recheckMs = 5000;
        // How long quitting waits for the scans, cancelled by then, to stop (past the
        // scanner's grace for its git or agent child): past it, a scan stalled in a read (a
        // network or FUSE file that never answers) is left behind.
        std::chrono::milliseconds quitLimit{3000};
    };

    // `spellChecker` (may be null: no word is common) is used by one scan at a time, off
    // the GUI thread; `documents` (may be null) only on the project thread.
    ProjectServices(Config config, FrontAppMonitor& frontApp, SpellChecker* spellChecker,
                    Accessibility* documents);

    ProjectContext& context() { return m_context; }
    VocabSuggestions& suggestions() { return m_suggestions; }
    VocabImport& import() { return m_import; }
    const Config& config() const { return m_config; }
    const ProjectScanner::Config& scannerConfig() const { return m_config.scanner; }

private:
    // The pool the scans run on. It goes last, when the import has cancelled its scan, and
    // waits for the pool's threads at most the quit limit; a pool they outstay is never
    // destroyed (its destructor would wait for them), and the process ends with them.
    class ScanPool
    {
    public:
        explicit ScanPool(std::chrono::milliseconds quitLimit);
        ~ScanPool();
        ScanPool(const ScanPool&) = delete;
        ScanPool& operator=(const ScanPool&) = delete;
        QThreadPool* get() const { return m_pool; }

    private:
        QThreadPool* m_pool;
        std::chrono::milliseconds m_quitLimit;
    };

    ScanPool m_pool;
    Config m_config;
    std::shared_ptr<QMutex> m_spellLock = std::make_shared<QMutex>();
    ProjectFolders m_folders;
    ProjectContext m_context;
    VocabSuggestions m_suggestions;
    VocabImport m_import;
};
