#pragma once
// The application's one store of vocabulary suggestions drawn from the user's own
// dictations: the recorded word samples and the dismissed words, kept in
// "vocab-suggest.json" while the feature is on, and the current suggestions, recomputed
// whenever the lists they must not repeat (the common list, the current project's entries)
// or the current project change. GUI thread only; the file is written on every change.
#include "app/projects/KeptFile.h"
#include "core/vocab/VocabSuggest.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>

class ProjectContext;

class VocabSuggestions : public QObject
{
    Q_OBJECT
public:
    // "vocab-suggest.json" beside the insertion history.
    static QString fileURL();

    VocabSuggestions(ProjectContext& projects, QString filePath = fileURL(),
                     std::function<QDateTime()> now = {}, QObject* parent = nullptr);

    bool enabled() const { return m_enabled; }
    const QList<VocabSuggestion>& items() const { return m_items; }

    void refresh();
    // A text that was pasted into the front application.
    void record(const QString& text);
    void dismiss(const QString& word);
    void setEnabled(bool on);
    // The last save failed: the samples and dismissed words as they are now last only until
    // the application ends.
    bool unsaved() const { return m_unsaved; }

Q_SIGNALS:
    // On every refresh, changed or not.
    void itemsChanged();
    void enabledChanged();
    void unsavedChanged();

private:
    void save();
    QDateTime now() const;

    ProjectContext& m_projects;
    std::function<QDateTime()> m_now;
    KeptFile m_file;
    bool m_enabled;
    bool m_unsaved = false;
    QList<VocabSuggestion> m_items;
    VocabSuggestState m_state;
};
