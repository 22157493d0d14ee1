/*
 * Carries edits of the Dictionary tab to the stored lists and back: a list is fetched, changed and
 * written, then reload() renews the copy and the suggestions and sends changed(). The form's two
 * texts and the last refusal are kept here between edits.
 */
#include "app/dictionary/DictionaryPrefs.h"

#include "app/dictionary/DictionarySources.h"
#include "core/settings/Settings.h"

DictionaryPrefs::DictionaryPrefs(ProjectLists& projects, SuggestionSource& suggest, QObject* parent)
    : QObject(parent)
    , m_projects(projects)
    , m_suggest(suggest)
    , m_entries(Settings::userVocab.get())
{}

void DictionaryPrefs::setNewTerm(const QString& text)
{
    m_newTerm = text;
    Q_EMIT changed();
}

void DictionaryPrefs::setNewAliases(const QString& text)
{
    m_newAliases = text;
    Q_EMIT changed();
}

void DictionaryPrefs::add()
{
    QList<UserVocabEntry> list = Settings::userVocab.get();
    m_error = UserVocab::add(m_newTerm, m_newAliases, list);
    // A refusal returns before the write, so the stored list stays as it was and changed() alone
    // brings the error to the view.
    if (m_error) {
        Q_EMIT changed();
        return;
    }
    Settings::userVocab.set(list);
    m_newTerm.clear();
    m_newAliases.clear();
    reload(); // the suggestion equal to the new term goes away
}

void DictionaryPrefs::remove(const UserVocabEntry& entry)
{
    QList<UserVocabEntry> list = Settings::userVocab.get();
    list.removeAll(entry);
    Settings::userVocab.set(list);
    reload();
}

void DictionaryPrefs::remove(const UserVocabEntry& entry, const QString& root)
{
    m_projects.update([&](ProjectVocabStore& store) {
        store.update(root, [&](ProjectVocabRecord& record) { record.entries.removeAll(entry); });
    });
    reload();
}

void DictionaryPrefs::reload()
{
    m_entries = Settings::userVocab.get();
    m_suggest.refresh();
    Q_EMIT changed();
}
