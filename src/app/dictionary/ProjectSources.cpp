/*
 * Three adapters put the import, the suggestion store and the project tracker behind the
 * interfaces the dictionary screens use. Calls go down to the wrapped object and its change
 * signals come back up as the interface's own; no list or flag is cached here, so a reader asks
 * again after a signal. The import adapter also joins two sources: the import's target says which
 * list is meant, and the project store or the settings supply it.
 */
#include "app/dictionary/ProjectSources.h"

#include "app/projects/ProjectContext.h"
#include "app/projects/VocabImport.h"
#include "app/projects/VocabSuggestions.h"
#include "core/settings/Settings.h"

VocabImportSource::VocabImportSource(VocabImport& import, ProjectContext& projects,
                                     std::function<std::optional<QString>()> pickFolder,
                                     QObject* parent)
    : ImportFlow(parent)
    , m_import(import)
    , m_projects(projects)
    , m_pickFolder(std::move(pickFolder))
{
    connect(&m_import, &VocabImport::changed, this, &ImportFlow::changed);
    // The room left in a project's list changes with the store.
    connect(&m_projects, &ProjectContext::storeChanged, this, &ImportFlow::changed);
    // unsaved() depends on this flag for a project import, so a change of it must reach the reader
    // too.
    connect(&m_projects, &ProjectContext::unsavedChanged, this, &ImportFlow::changed);
}

const std::optional<QList<ProjectTerm>>& VocabImportSource::candidates() const
{
    return m_import.candidates();
}
const QSet<QString>& VocabImportSource::picked() const
{
    return m_import.picked();
}
const QHash<QString, QString>& VocabImportSource::aliases() const
{
    return m_import.aliases();
}
bool VocabImportSource::scanning() const
{
    return m_import.scanning();
}
qint64 VocabImportSource::scannedFiles() const
{
    return m_import.scannedFiles();
}
bool VocabImportSource::partial() const
{
    return m_import.partial();
}
bool VocabImportSource::agentRunning() const
{
    return m_import.agentRunning();
}
bool VocabImportSource::agentFailed() const
{
    return m_import.agentFailed();
}
bool VocabImportSource::codeOnly() const
{
    return m_import.codeOnly();
}
const std::optional<UserVocab::AddError>& VocabImportSource::importError() const
{
    return m_import.importError();
}

// An empty list and no list differ: a project with a record but no entries gives an empty list, a
// root without a record gives nullopt. The lookup runs at each call, so a project removed during
// the import is noticed at the next one.
std::optional<QList<UserVocabEntry>> VocabImportSource::targetList() const
{
    const VocabImport::Target& target = m_import.target();
    if (target.kind == VocabImport::Target::Kind::common)
        return Settings::userVocab.get();
    if (const auto record = m_projects.store().record(target.root))
        return record->entries;
    return std::nullopt;
}

// Only a project's list is in projects.json; the common list is one of the settings.
bool VocabImportSource::unsaved() const
{
    // With a common target this is false even while the project store has unsaved changes.
    return m_import.target().kind == VocabImport::Target::Kind::project && m_projects.unsaved();
}

void VocabImportSource::setPicked(const QSet<QString>& picked)
{
    m_import.setPicked(picked);
}
void VocabImportSource::setAlias(const QString& term, const QString& text)
{
    m_import.setAlias(term, text);
}
void VocabImportSource::addPicked()
{
    m_import.addPicked();
}
void VocabImportSource::hide(const QString& term)
{
    m_import.hide(term);
}
void VocabImportSource::close()
{
    m_import.close();
}

void VocabImportSource::chooseFolderForCommon()
{
    // An unset picker counts as a cancelled one, since calling an empty std::function would throw.
    // Either way no scan starts.
    if (const std::optional<QString> folder = m_pickFolder ? m_pickFolder() : std::nullopt)
        m_import.scan(*folder, VocabImport::Target::common());
}

// The callback is kept in the import, not here, so it replaces one set earlier and stays after
// this adapter is gone; what it captures must live as long.
void VocabImportSource::setOnAdded(std::function<void()> onAdded)
{
    m_import.onAdded = std::move(onAdded);
}

VocabSuggestionsSource::VocabSuggestionsSource(VocabSuggestions& store, QObject* parent)
    : SuggestionSource(parent)
    , m_store(store)
{
    connect(&m_store, &VocabSuggestions::itemsChanged, this, &SuggestionSource::itemsChanged);
    connect(&m_store, &VocabSuggestions::enabledChanged, this, &SuggestionSource::enabledChanged);
    connect(&m_store, &VocabSuggestions::unsavedChanged, this, &SuggestionSource::unsavedChanged);
}

bool VocabSuggestionsSource::enabled() const
{
    return m_store.enabled();
}
const QList<VocabSuggestion>& VocabSuggestionsSource::items() const
{
    return m_store.items();
}
void VocabSuggestionsSource::refresh()
{
    m_store.refresh();
}
void VocabSuggestionsSource::dismiss(const QString& word)
{
    m_store.dismiss(word);
}
void VocabSuggestionsSource::setEnabled(bool on)
{
    m_store.setEnabled(on);
}
bool VocabSuggestionsSource::unsaved() const
{
    return m_store.unsaved();
}

ProjectContextLists::ProjectContextLists(ProjectContext& context, QObject* parent)
    : ProjectLists(parent)
    , m_context(context)
{
    // The braced list has one deduced type, so a signal with other parameters cannot join it and
    // needs its own connect.
    for (auto signal : {&ProjectContext::storeChanged, &ProjectContext::activeRootChanged,
                        &ProjectContext::autoEnabledChanged, &ProjectContext::pinnedChanged,
                        &ProjectContext::unsavedChanged})
        connect(&m_context, signal, this, &ProjectLists::changed);
}

// The record comes by value: editing it changes nothing in the store, which is what update() is
// for.
std::optional<ProjectVocabRecord> ProjectContextLists::active() const
{
    return m_context.active();
}
void ProjectContextLists::update(const std::function<void(ProjectVocabStore&)>& change)
{
    m_context.update(change);
}
bool ProjectContextLists::unsaved() const
{
    return m_context.unsaved();
}
