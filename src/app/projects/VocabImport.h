#pragma once
// One import of vocabulary terms from a project folder into a list: starts a scan, publishes
// its progress and candidate terms for the picking sheet, lets the user tick terms, type
// spoken aliases and hide terms, and adds the ticked terms to the target list (the common
// list or one registered project's entries). A later scan abandons the earlier one, whose
// late answers change nothing. GUI thread only.
#include "app/projects/ProjectScanner.h"
#include "core/text/UserVocab.h"
#include "core/vocab/ProjectTerm.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ProjectContext;

class QFileDialog;

class VocabImport : public QObject
{
    Q_OBJECT
public:
    struct Target
    {
        enum class Kind { common, project };
        Kind kind = Kind::common;
        QString root; // project only

        static Target common() { return {}; }
        static Target project(const QString& root) { return {Kind::project, root}; }
        bool operator==(const Target&) const = default;
    };

    using ScannerFactory = std::function<std::shared_ptr<ProjectScanner>()>;

    VocabImport(ProjectContext& projects, ScannerFactory makeScanner, QObject* parent = nullptr);
    ~VocabImport() override;

    const std::optional<QList<ProjectTerm>>& candidates() const { return m_candidates; }
    const QSet<QString>& picked() const { return m_picked; }
    const QHash<QString, QString>& aliases() const { return m_aliases; }
    bool scanning() const { return m_scanning; }
    qint64 scannedFiles() const { return m_scannedFiles; }
    bool partial() const { return m_partial; }
    bool agentRunning() const { return m_agentRunning; }
    bool agentFailed() const { return m_agentFailed; }
    bool codeOnly() const { return m_codeOnly; }
    // The first refusal of the last addPicked(); `full` when the list filled up, with the
    // terms not added still ticked and shown.
    const std::optional<UserVocab::AddError>& importError() const { return m_importError; }
    const Target& target() const { return m_target; }

    // The sheet's edits.
    void setPicked(const QSet<QString>& picked);
    void setAlias(const QString& term, const QString& text);

    void scan(const QString& folder, const Target& target);
    void addPicked();
    void hide(const QString& term);
    void close();

    // The import's folder dialog: folders only, one at a time; none when cancelled.
    static std::optional<QString> pickFolder();
    // Sets a dialog up as pickFolder's: its title and button, and, where it is Qt's own
    // dialog, columns as wide as their headings and contents in the interface's language.
    static void prepareFolderDialog(QFileDialog& dialog);
    // Picks a folder and scans it into the common list.
    void chooseFolderForCommon();

    // Runs after each addPicked() (the Dictionary tab reloads its list).
    std::function<void()> onAdded;

Q_SIGNALS:
    // Any published field changed.
    void changed();

private:
    void scanDone(const std::shared_ptr<ProjectScanner>& scanner, const QString& folder,
                  const ProjectScanResult& result, bool codeOnly, const QList<ProjectTerm>& pool);
    void agentDone(const std::shared_ptr<ProjectScanner>& scanner, const ProjectScanResult& result,
                   const std::optional<QList<ProjectVocabAgent::Suggestion>>& picks,
                   const QList<ProjectTerm>& pool);
    void show(const QList<ProjectTerm>& terms, bool partial);
    QList<UserVocabEntry> list() const;
    void cancelScanner();

    ProjectContext& m_projects;
    ScannerFactory m_makeScanner;

    std::optional<QList<ProjectTerm>> m_candidates;
    QSet<QString> m_picked;
    QHash<QString, QString> m_aliases;
    bool m_scanning = false;
    qint64 m_scannedFiles = 0;
    bool m_partial = false;
    bool m_agentRunning = false;
    bool m_agentFailed = false;
    bool m_codeOnly = false;
    std::optional<UserVocab::AddError> m_importError;
    Target m_target;
    std::shared_ptr<ProjectScanner> m_scanner;
    // What the scan left out, for the agent's picks too.
    QList<UserVocabEntry> m_excluding;
    QSet<QString> m_hidden;
};
