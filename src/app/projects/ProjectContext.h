#pragma once
// The registered projects and the current one: the project whose root holds the working
// folder of the application in front. Its `active` record is the project vocabulary that
// goes with each dictation. The store lives in "projects.json", saved on every change.
//
// Everything here belongs to the GUI thread. Folder lookups and git run on the project
// thread ("dev.ombrix.mac.project"), one after another, with copies of what they need;
// their answers come back with the generation they were asked under, so a lookup that a
// later one overtook changes nothing.
#include "app/projects/KeptFile.h"
#include "core/vocab/ProjectVocabStore.h"
#include "platform/FrontApp.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <functional>
#include <optional>

class ProjectContext : public QObject
{
    Q_OBJECT
public:
    struct Ports
    {
        FrontAppMonitor& frontApp;
        // The working folder of an application (ProjectFolders::findFolder); runs on the
        // project thread.
        std::function<std::optional<QString>(qint64 pid, bool terminal)> findFolder;
        // A folder raised to its repository root (ProjectScanner::repoRoot); project thread.
        std::function<QString(const QString& folder)> repoRoot;
        QString home;
        QString filePath = fileURL();
        int recheckMs = 5000; // how often a terminal in front is asked again
    };

    // "projects.json" beside the insertion history.
    static QString fileURL();

    explicit ProjectContext(Ports ports, QObject* parent = nullptr);
    ~ProjectContext() override;

    const ProjectVocabStore& store() const { return m_store; }
    const std::optional<QString>& activeRoot() const { return m_activeRoot; }
    bool autoEnabled() const { return m_autoEnabled; }
    bool pinned() const { return m_pinned; }

    // The project chosen explicitly (a spoken import, a link): it stays current while
    // tracking is off, until setAuto().
    void pin(const QString& root);
    void setActiveRoot(const std::optional<QString>& root);

    // Looks up the project of an application that became active (not this one); the answer
    // arrives later as a change of activeRoot.
    void refresh(const std::optional<RunningApp>& app);
    // Registers the folder's repository root (git runs on the project thread) and answers
    // it, or none when the folder is too broad to be a project.
    void registerFolder(const QString& folder,
                        std::function<void(const std::optional<QString>& root)> done);
    // Changes the store and saves it; a failed save is logged and retried with the next one.
    void update(const std::function<void(ProjectVocabStore&)>& change);
    // The last save failed: the store holds changes that last only until the application
    // ends, which the panes that edit it say.
    bool unsaved() const { return m_unsaved; }
    // The current project's record while tracking is on or the project is pinned.
    std::optional<ProjectVocabRecord> active() const;
    void setAuto(bool on);

    // The repository root of the project in front (an import of "this project"): the
    // application's folder raised to its root; none when none is found or it is too broad.
    void findProject(const std::optional<RunningApp>& app,
                     std::function<void(const std::optional<QString>& root)> done);
    // A folder raised to its repository root, off the GUI thread.
    void resolveRoot(const QString& folder, std::function<void(const QString& root)> done);

    bool timerRunning() const { return m_timer.isActive(); }

Q_SIGNALS:
    void storeChanged();
    void activeRootChanged();
    void autoEnabledChanged();
    void pinnedChanged();
    void unsavedChanged();

private:
    void startTimer();
    void stopTimer();
    void save();
    // Runs `work` on the project thread.
    void onProjectThread(std::function<void()> work);

    Ports m_ports;
    ProjectVocabStore m_store;
    std::optional<QString> m_activeRoot;
    bool m_autoEnabled = true;
    // Lookups in the order asked. An answer stands while the application asked for last is the
    // one it was asked for (a terminal asked again gives an equally good answer), unless a
    // later answer came first.
    quint64 m_seq = 0;
    quint64 m_appliedSeq = 0;
    qint64 m_requestedPid = 0;
    QTimer m_timer;
    bool m_pinned = false;
    bool m_unsaved = false;
    KeptFile m_file;
    QThread m_thread;
    QObject* m_worker; // lives on m_thread
};
