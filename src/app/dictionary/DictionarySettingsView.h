#pragma once
// The Dictionary pane of the settings window: the suggestions drawn from the user's
// dictations, a form to add a term with spoken aliases, the common list, the current
// project's list, the import of a folder's terms and the suggestions switch. It presents the
// candidates sheet over the settings window while the import scans or offers candidates.
// Its only state is its model; everything else is read from what it observes.
#include "app/settings/SettingsWindow.h"
#include "core/text/UserVocab.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class DictionaryPrefs;
class ImportCandidatesView;
class ImportFlow;
class ProjectLists;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SuggestionSource;
struct ProjectVocabRecord;
struct UserVocabEntry;

class DictionarySettingsView : public QWidget
{
    Q_OBJECT
public:
    DictionarySettingsView(ImportFlow& importer, SuggestionSource& suggest, ProjectLists& projects,
                           QWidget* parent = nullptr);

    // The settings window's Dictionary tab, built on these.
    static SettingsWindow::PaneFactory pane(ImportFlow& importer, SuggestionSource& suggest,
                                            ProjectLists& projects);

    // The text of a refused addition, also shown by the candidates sheet.
    static QString message(UserVocab::AddError error);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void shown();
    void sync();
    void syncSuggestions();
    void syncCommon();
    void syncProject();
    void syncSheet();
    void accept(const QString& word);
    QWidget* entryRow(const UserVocabEntry& entry, std::function<void()> remove);

    ImportFlow& m_importer;
    SuggestionSource& m_suggest;
    ProjectLists& m_projects;
    DictionaryPrefs* m_prefs;

    QGroupBox* m_suggestBox;
    QVBoxLayout* m_suggestRows;
    QWidget* m_suggestUnsaved;
    QLineEdit* m_term;
    QLineEdit* m_aliases;
    QWidget* m_refusal;
    QLabel* m_refusalText;
    QPushButton* m_add;
    QGroupBox* m_commonBox;
    QVBoxLayout* m_commonRows;
    QGroupBox* m_projectBox;
    QVBoxLayout* m_projectRows;
    QWidget* m_overLimit;
    QLabel* m_overLimitText;
    QWidget* m_projectUnsaved;
    QLabel* m_projectHint;
    QPushButton* m_import;
    QCheckBox* m_toggle;
    QPointer<ImportCandidatesView> m_sheet;
};
