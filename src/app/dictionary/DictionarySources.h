#pragma once
// What the Dictionary tab and the candidates sheet read and call of the project vocabulary:
// the import flow, the suggestions store and the project store with its current project.
// Narrow on purpose: the real objects sit behind small adapters, tests put doubles in
// their place. GUI thread only.
#include "core/text/UserVocab.h"
#include "core/vocab/ProjectTerm.h"
#include "core/vocab/ProjectVocabRecord.h"
#include "core/vocab/ProjectVocabStore.h"
#include "core/vocab/VocabSuggest.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// One import from a folder scan to picked terms.
class ImportFlow : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const std::optional<QList<ProjectTerm>>& candidates() const = 0;
    virtual const QSet<QString>& picked() const = 0;
    virtual const QHash<QString, QString>& aliases() const = 0;
    virtual bool scanning() const = 0;
    virtual qint64 scannedFiles() const = 0;
    virtual bool partial() const = 0;
    virtual bool agentRunning() const = 0;
    virtual bool agentFailed() const = 0;
    virtual bool codeOnly() const = 0;
    virtual const std::optional<UserVocab::AddError>& importError() const = 0;
    // The list the ticked terms go to as stored now; none when it is a project's and the
    // project is no longer registered.
    virtual std::optional<QList<UserVocabEntry>> targetList() const = 0;
    // The target list's file could not be saved at its last change: what the import added
    // or hid there lasts only until the application ends.
    virtual bool unsaved() const = 0;

    virtual void setPicked(const QSet<QString>& picked) = 0;
    virtual void setAlias(const QString& term, const QString& text) = 0;
    virtual void addPicked() = 0;
    virtual void hide(const QString& term) = 0;
    virtual void close() = 0;
    // Asks for a folder and scans it for the common list; nothing when the user cancels.
    virtual void chooseFolderForCommon() = 0;
    // Runs after each addPicked(); replaces the callback set before.
    virtual void setOnAdded(std::function<void()> onAdded) = 0;

Q_SIGNALS:
    // Any of the fields above changed.
    void changed();
};

// The suggestions drawn from the user's dictations.
class SuggestionSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool enabled() const = 0;
    virtual const QList<VocabSuggestion>& items() const = 0;
    virtual void refresh() = 0;
    virtual void dismiss(const QString& word) = 0;
    virtual void setEnabled(bool on) = 0;
    // The last save of the suggestions' file failed: they last only until the application
    // ends.
    virtual bool unsaved() const = 0;

Q_SIGNALS:
    void itemsChanged();
    void enabledChanged();
    void unsavedChanged();
};

// The registered projects and the current one.
class ProjectLists : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The current project's record, none when no project is current.
    virtual std::optional<ProjectVocabRecord> active() const = 0;
    // Changes the store and saves "projects.json".
    virtual void update(const std::function<void(ProjectVocabStore&)>& change) = 0;
    // The last save of "projects.json" failed: the store lasts only until the application
    // ends.
    virtual bool unsaved() const = 0;

Q_SIGNALS:
    // The store, the current project or whether the store is saved changed.
    void changed();
};
