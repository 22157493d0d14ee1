#pragma once
// The Modes pane: whether the mode follows the front application and the mode used when it
// does not, and the per-application rules that the mode commands and the menu make, each with
// its mode and a delete button. The mode settings come from ModePrefs; an edited rule is
// written to the overrides setting and the model reloaded.
//
// With the project vocabulary at hand the pane also shows its projects section: automatic
// project tracking, the coding-agent filter (switched on only after a one-time consent), the
// registered projects with rescan and delete, and adding a project from a folder. Rescans and
// additions run through an import of the pane's own, kept as long as the pane.
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ModePrefs;
class ProjectContext;
class VocabImport;
class ImportFlow;
struct ProjectVocabRecord;
class QCheckBox;
class QLabel;
class QVBoxLayout;
class SegmentedPicker;

class ModesPane : public QWidget
{
    Q_OBJECT
public:
    struct Projects
    {
        ProjectContext& context;
        // The pane's own import, made once with the pane.
        std::function<VocabImport*(QObject* parent)> makeImport;
        // The folder chooser; none when cancelled.
        std::function<std::optional<QString>()> pickFolder;
    };

    explicit ModesPane(ModePrefs& prefs, QWidget* parent = nullptr);
    ModesPane(ModePrefs& prefs, Projects projects, QWidget* parent = nullptr);

    // A project row's detail line: its entry count and the date of its last scan.
    static QString projectDetail(const ProjectVocabRecord& record);

private:
    void syncModes();
    void syncRules();
    void buildProjects(QVBoxLayout* pane);
    void syncProjects();
    void agentToggled(bool on);
    void addProject();
    void syncSheet();

    ModePrefs& m_prefs;
    QCheckBox* m_auto;
    QWidget* m_manualLine;
    SegmentedPicker* m_manual;
    QLabel* m_rulesEmpty;
    QVBoxLayout* m_rules;

    std::optional<Projects> m_projects;
    VocabImport* m_importer = nullptr;
    QCheckBox* m_projectAuto = nullptr;
    QCheckBox* m_agent = nullptr;
    QLabel* m_projectsEmpty = nullptr;
    QVBoxLayout* m_projectRows = nullptr;
    QWidget* m_tooBroad = nullptr;
    QWidget* m_unsaved = nullptr;
    bool m_agentOn = false;
    ImportFlow* m_sheetFlow = nullptr;
    QPointer<QWidget> m_sheet;
};
