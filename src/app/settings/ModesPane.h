#pragma once
// The Modes pane: whether the mode follows the front application and the mode used when it
// does not, and the per-application rules that the mode commands and the menu make, each with
// its mode and a delete button. The mode settings come from ModePrefs; an edited rule is
// written to the overrides setting and the model reloaded.
#include <QWidget>

class ModePrefs;
class QCheckBox;
class QLabel;
class QVBoxLayout;
class SegmentedPicker;

class ModesPane : public QWidget
{
    Q_OBJECT
public:
    explicit ModesPane(ModePrefs& prefs, QWidget* parent = nullptr);

private:
    void syncModes();
    void syncRules();

    ModePrefs& m_prefs;
    QCheckBox* m_auto;
    QWidget* m_manualLine;
    SegmentedPicker* m_manual;
    QLabel* m_rulesEmpty;
    QVBoxLayout* m_rules;
};
