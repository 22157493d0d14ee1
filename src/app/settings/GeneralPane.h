#pragma once
// The General pane: launch at login, clean-up, ducking, the overlay, the dictation language
// and the microphone, drawn from GeneralPrefs and redrawn whenever it changes.
#include <QWidget>

class GeneralPrefs;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class GeneralPane : public QWidget
{
    Q_OBJECT
public:
    // pillShown: false where the session cannot show the pill; its setting then says why,
    // disabled, and keeps the stored value.
    explicit GeneralPane(GeneralPrefs& prefs, bool pillShown = true, QWidget* parent = nullptr);

private:
    void sync();

    GeneralPrefs& m_prefs;
    QCheckBox* m_launch;
    QLabel* m_approvalHint;
    QPushButton* m_openLoginItems;
    QWidget* m_launchFailed;
    QCheckBox* m_cleanup;
    QCheckBox* m_duck;
    QCheckBox* m_overlay;
    QComboBox* m_language;
    QComboBox* m_mic;
};
