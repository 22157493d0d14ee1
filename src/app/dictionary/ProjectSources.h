/*
 * Thin QObject adapters that borrow the objects they wrap by reference, so those objects must
 * outlive them. The QObject parent governs only the adapter's own lifetime. Destroying an adapter
 * ends its signal relays and leaves the wrapped object in place.
 */
#pragma once
// The Dictionary tab's view of the application's project vocabulary: the shared import, the
// suggestions store and the project tracker behind the narrow interfaces the tab and the
// candidates sheet read. GUI thread only.
#include "app/dictionary/DictionarySources.h"

#include <functional>
#include <optional>

class ProjectContext;
class VocabImport;
class VocabSuggestions;

// Holds no picks or aliases itself: two instances over one import would show the same ones.
class VocabImportSource : public ImportFlow
{
    Q_OBJECT
public:
    // `pickFolder` asks for the folder of an import into the common list.
    VocabImportSource(VocabImport& import, ProjectContext& projects,
                      std::function<std::optional<QString>()> pickFolder,
                      QObject* parent = nullptr);

    const std::optional<QList<ProjectTerm>>& candidates() const override;
    const QSet<QString>& picked() const override;
    const QHash<QString, QString>& aliases() const override;
    bool scanning() const override;
    qint64 scannedFiles() const override;
    bool partial() const override;
    bool agentRunning() const override;
    bool agentFailed() const override;
    bool codeOnly() const override;
    const std::optional<UserVocab::AddError>& importError() const override;
    std::optional<QList<UserVocabEntry>> targetList() const override;
    bool unsaved() const override;
    void setPicked(const QSet<QString>& picked) override;
    void setAlias(const QString& term, const QString& text) override;
    void addPicked() override;
    void hide(const QString& term) override;
    void close() override;
    void chooseFolderForCommon() override;
    void setOnAdded(std::function<void()> onAdded) override;

private:
    VocabImport& m_import;
    ProjectContext& m_projects;
    // May be empty; chooseFolderForCommon() then does nothing.
    std::function<std::optional<QString>()> m_pickFolder;
};

// The three change signals stay separate here, so a listener can refresh the items, the switch or
// the unsaved notice alone.
class VocabSuggestionsSource : public SuggestionSource
{
    Q_OBJECT
public:
    explicit VocabSuggestionsSource(VocabSuggestions& store, QObject* parent = nullptr);

    bool enabled() const override;
    const QList<VocabSuggestion>& items() const override;
    void refresh() override;
    void dismiss(const QString& word) override;
    void setEnabled(bool on) override;
    bool unsaved() const override;

private:
    VocabSuggestions& m_store;
};

// Five signals of the tracker arrive as the one changed(), which does not say what changed: a
// listener has to read active() and unsaved() again.
class ProjectContextLists : public ProjectLists
{
    Q_OBJECT
public:
    explicit ProjectContextLists(ProjectContext& context, QObject* parent = nullptr);

    std::optional<ProjectVocabRecord> active() const override;
    void update(const std::function<void(ProjectVocabStore&)>& change) override;
    bool unsaved() const override;

private:
    ProjectContext& m_context;
};
