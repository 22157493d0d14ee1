#pragma once
// The sheet in which the user follows a folder scan and picks the terms to import: one row
// per candidate with a tick box, a field for spoken aliases, a button that shows the files
// the term was found in and one that hides the term. It shows one import and changes nothing
// but that import and its own set of open rows. A window-modal dialog of the settings
// window; dismissing it (Cancel, Escape, the window manager) closes the import.
#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class ImportFlow;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;
struct ProjectTerm;

class ImportCandidatesView : public QDialog
{
    Q_OBJECT
public:
    ImportCandidatesView(ImportFlow& import, QWidget* parent);
    ~ImportCandidatesView() override;

    // The line under a candidate's term: where it was found, with its file or prompt count.
    static QString sourceLabel(const ProjectTerm& term);
    // Tick boxes may be ticked up to this many: the list's limit less what it holds.
    int room() const;

private:
    struct Row;
    void sync();
    void syncRows();
    Row* makeRow(const ProjectTerm& term);
    void syncFiles(Row& row);
    void addPicked();

    ImportFlow& m_import;
    QSet<QString> m_expanded;
    // A project import whose project was removed meanwhile has nowhere to go.
    bool m_projectGone = false;

    QLabel* m_title;
    QWidget* m_progress;
    QProgressBar* m_spinner;
    QLabel* m_progressText;
    QLabel* m_pickHint;
    QWidget* m_agentFailed;
    QWidget* m_codeOnly;
    QWidget* m_partial;
    QScrollArea* m_list;
    QVBoxLayout* m_rowsLayout;
    QLabel* m_none;
    QWidget* m_unsaved;
    QWidget* m_error;
    QLabel* m_errorText;
    QPushButton* m_cancel;
    QPushButton* m_add;
    QList<Row*> m_rows;
};
