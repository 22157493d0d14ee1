/*
 * Keeps its state in memory and signals a change made through the methods once it is in place, so
 * a slot reads the new values. FakeImportFlow goes from startScan() through progress() to offer(),
 * then takes ticks and aliases until addPicked() or close(). Added terms go to Settings::userVocab
 * or, when a project root is set, through the FakeProjectLists it was given. FakeSuggestions
 * filters against that same common list, but only when refresh() runs.
 */
#pragma once
// Doubles of what the Dictionary tab and the candidates sheet observe: an import flow whose
// scan the test publishes step by step and whose adding follows the real rules (the first
// refusal kept, a full list ending the loop with the rest still ticked), a suggestions
// store the test fills, and a project store with a current project.
#include "app/dictionary/DictionarySources.h"
#include "core/settings/Settings.h"

class FakeProjectLists : public ProjectLists
{
public:
    ProjectVocabStore store;
    std::optional<QString> activeRoot;
    int updates = 0;
    // Saving "projects.json" fails.
    bool failing = false;

    std::optional<ProjectVocabRecord> active() const override
    {
        return activeRoot ? store.record(*activeRoot) : std::nullopt;
    }
    void update(const std::function<void(ProjectVocabStore&)>& change) override
    {
        // The change is in the store before the signal, so a listener that calls active() reads
        // the new state. `failing` does not hold the change back; it only shows in unsaved().
        change(store);
        ++updates;
        Q_EMIT changed();
    }
    bool unsaved() const override { return failing; }
};

class FakeSuggestions : public SuggestionSource
{
public:
    bool on = true;
    QList<VocabSuggestion> current;
    QStringList dismissed;
    int refreshes = 0;
    // Saving "vocab-suggest.json" fails.
    bool failing = false;

    bool enabled() const override { return on; }
    const QList<VocabSuggestion>& items() const override { return current; }
    // As the real store: nothing dismissed, nothing already in the common list.
    void refresh() override
    {
        ++refreshes;
        // Filters the list in place: a term dropped here does not return until the test puts it
        // into `current` again.
        current.removeIf([this](const VocabSuggestion& s) {
            return dismissed.contains(s.term) ||
                   UserVocab::contains(s.term, Settings::userVocab.get());
        });
        Q_EMIT itemsChanged();
    }
    void dismiss(const QString& word) override
    {
        dismissed << word;
        refresh();
    }
    void setEnabled(bool value) override
    {
        on = value;
        // Turning off empties the list; turning on again does not refill it.
        if (!on)
            current.clear();
        Q_EMIT enabledChanged();
        Q_EMIT itemsChanged();
    }
    bool unsaved() const override { return failing; }
};

class FakeImportFlow : public ImportFlow
{
public:
    // The project lists are held by reference and must outlive the flow.
    explicit FakeImportFlow(FakeProjectLists& projects)
        : m_projects(projects)
    {}

    // Where the ticked terms go: the common list, or the project at `root`.
    std::optional<QString> projectRoot;
    int closes = 0;
    int folderChoices = 0;

    // The test's side of the scan.
    void startScan(std::optional<QString> root = std::nullopt)
    {
        // Clears what the last scan left, so old ticks, aliases or an old refusal cannot show up
        // in the new one. Without a root the terms go to the common list.
        projectRoot = std::move(root);
        m_picked.clear();
        m_aliases.clear();
        m_error.reset();
        m_candidates.reset();
        m_scanned = 0;
        m_agent = false;
        m_scanning = true;
        Q_EMIT changed();
    }
    void progress(qint64 files, bool agent = false)
    {
        m_scanned = files;
        m_agent = agent;
        Q_EMIT changed();
    }
    void offer(const QList<ProjectTerm>& terms, bool partial = false, bool codeOnly = false)
    {
        m_scanning = m_agent = false;
        m_partial = partial;
        m_codeOnly = codeOnly;
        // An empty `terms` still sets the optional, so a scan that found nothing can be told from
        // one without a result yet.
        m_candidates = terms;
        Q_EMIT changed();
    }

    const std::optional<QList<ProjectTerm>>& candidates() const override { return m_candidates; }
    const QSet<QString>& picked() const override { return m_picked; }
    const QHash<QString, QString>& aliases() const override { return m_aliases; }
    bool scanning() const override { return m_scanning; }
    qint64 scannedFiles() const override { return m_scanned; }
    bool partial() const override { return m_partial; }
    bool agentRunning() const override { return m_agent; }
    bool agentFailed() const override { return false; }
    bool codeOnly() const override { return m_codeOnly; }
    const std::optional<UserVocab::AddError>& importError() const override { return m_error; }
    std::optional<QList<UserVocabEntry>> targetList() const override
    {
        if (!projectRoot)
            return Settings::userVocab.get();
        // None when the project has no record in the store; addPicked() then starts from an empty
        // list.
        if (const auto record = m_projects.store.record(*projectRoot))
            return record->entries;
        return std::nullopt;
    }
    // Only a project's list is in the project file.
    bool unsaved() const override { return projectRoot && m_projects.failing; }

    void setPicked(const QSet<QString>& picked) override
    {
        m_picked = picked;
        Q_EMIT changed();
    }
    void setAlias(const QString& term, const QString& text) override
    {
        m_aliases.insert(term, text);
        Q_EMIT changed();
    }
    void addPicked() override
    {
        // A working copy, stored once after the loop, so observers get one change and not one per
        // term.
        QList<UserVocabEntry> working = targetList().value_or(QList<UserVocabEntry>{});
        QSet<QString> added;
        std::optional<UserVocab::AddError> refusal;
        for (const ProjectTerm& candidate : m_candidates.value_or(QList<ProjectTerm>{})) {
            if (!m_picked.contains(candidate.term))
                continue;
            const auto error =
                UserVocab::add(candidate.term, m_aliases.value(candidate.term), working);
            // A duplicate counts as added: the word is in the list already, so its candidate can
            // go.
            if (!error || *error == UserVocab::AddError::duplicate) {
                added.insert(candidate.term);
            } else {
                if (!refusal)
                    refusal = error;
                // Only a full list ends the loop. With A, B and C ticked and B refused for another
                // reason, A and C are added and B's error is kept; if B meets a full list, C is
                // not tried and stays ticked with B.
                if (*error == UserVocab::AddError::full)
                    break;
            }
        }
        if (projectRoot) {
            m_projects.update([&](ProjectVocabStore& store) {
                store.update(*projectRoot, [&](ProjectVocabRecord& r) { r.entries = working; });
            });
        } else {
            Settings::userVocab.set(working);
        }
        // Called once the list is stored, even when some or all terms were refused.
        if (m_onAdded)
            m_onAdded();
        if (!refusal) {
            close();
            return;
        }
        m_error = refusal;
        // Only the added terms go; refused and untried ones keep their place and tick for another
        // attempt.
        m_candidates->removeIf([&](const ProjectTerm& t) { return added.contains(t.term); });
        for (const QString& term : added)
            m_picked.remove(term);
        Q_EMIT changed();
    }
    void hide(const QString& term) override
    {
        // Only a project store is told of the hidden term; with the common list it just leaves
        // this offer.
        if (projectRoot) {
            m_projects.update([&](ProjectVocabStore& store) { store.hide(term, *projectRoot); });
        }
        m_picked.remove(term);
        if (m_candidates)
            m_candidates->removeIf([&](const ProjectTerm& t) { return t.term == term; });
        Q_EMIT changed();
    }
    void close() override
    {
        ++closes;
        m_scanning = false;
        // Ticks, aliases and the last refusal are left for startScan() to clear.
        m_candidates.reset();
        Q_EMIT changed();
    }
    void chooseFolderForCommon() override { ++folderChoices; }
    void setOnAdded(std::function<void()> onAdded) override { m_onAdded = std::move(onAdded); }

private:
    FakeProjectLists& m_projects;
    std::optional<QList<ProjectTerm>> m_candidates;
    QSet<QString> m_picked;
    QHash<QString, QString> m_aliases;
    bool m_scanning = false;
    qint64 m_scanned = 0;
    bool m_partial = false;
    bool m_agent = false;
    bool m_codeOnly = false;
    std::optional<UserVocab::AddError> m_error;
    std::function<void()> m_onAdded;
};
