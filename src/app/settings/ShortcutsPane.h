#pragma once
// The Shortcuts pane: the dictation shortcuts with their hold or toggle mode, capturing new
// ones, deleting them and restoring the defaults; the command shortcut; the spoken Enter
// command and the hand-off switches; the time limit of toggle recordings; and the Fn-key
// warning. The shortcuts come from the store and every change goes through it; the Enter
// and hand-off switches write their settings themselves, only when flipped.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ShortcutStore;
class SystemPermissions;

class ShortcutsPane : public QWidget
{
    Q_OBJECT
public:
    // Without a permissions service the keyboard-settings button opens nothing.
    ShortcutsPane(ShortcutStore& store, SystemPermissions* permissions, QWidget* parent = nullptr);

    // A section above all others (the desktop keybindings of a GNOME session); the pane
    // takes it.
    void addLeadingSection(QWidget* section);

private:
    void sync();
    void askBypass();

    ShortcutStore& m_store;
    QVBoxLayout* m_pane;
    SystemPermissions* m_permissions;

    QLabel* m_empty;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    QPushButton* m_add;
    QPushButton* m_stop;
    QWidget* m_message;
    QLabel* m_messageText;
    QWidget* m_refused;
    QLabel* m_refusedText;

    QLabel* m_commandNone;
    QWidget* m_commandRow;
    QVBoxLayout* m_commandRowLayout;
    QPushButton* m_commandChange;
    QPushButton* m_commandStop;
    QWidget* m_commandMessage;
    QLabel* m_commandMessageText;

    QCheckBox* m_handoff;
    QCheckBox* m_bypass;
    QLabel* m_bypassHint;
    bool m_bypassOn;

    QComboBox* m_limit;
    QWidget* m_fnSection;
    QLabel* m_fnText;
};
