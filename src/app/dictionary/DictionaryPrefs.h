#pragma once
// The Dictionary tab's model: its copy of the common vocabulary list, the add form's texts
// and the refusal of the last add. Every change starts from a fresh read of the stored list
// and ends by reading it again, so other writers (an import, a suggestion accepted) are never
// overwritten with a stale copy. GUI thread only.
#include "core/protocol/SessionTypes.h"
#include "core/text/UserVocab.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ProjectLists;
class SuggestionSource;

class DictionaryPrefs : public QObject
{
    Q_OBJECT
public:
    DictionaryPrefs(ProjectLists& projects, SuggestionSource& suggest, QObject* parent = nullptr);

    const QList<UserVocabEntry>& entries() const { return m_entries; }
    const QString& newTerm() const { return m_newTerm; }
    const QString& newAliases() const { return m_newAliases; }
    const std::optional<UserVocab::AddError>& error() const { return m_error; }

    void setNewTerm(const QString& text);
    void setNewAliases(const QString& text);

    // The form's term and aliases into the common list; a refusal keeps both texts.
    void add();
    // Drops every stored entry equal to `entry` (term and aliases alike).
    void remove(const UserVocabEntry& entry);
    // The same for the list of the project at `root`; its hidden terms stay as they are.
    void remove(const UserVocabEntry& entry, const QString& root);
    // Reads the stored list again and refreshes the suggestions.
    void reload();

Q_SIGNALS:
    void changed();

private:
    ProjectLists& m_projects;
    SuggestionSource& m_suggest;
    QList<UserVocabEntry> m_entries;
    QString m_newTerm;
    QString m_newAliases;
    std::optional<UserVocab::AddError> m_error;
};
