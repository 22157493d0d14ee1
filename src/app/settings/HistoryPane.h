#pragma once
// The History pane: keeping the insertion history, clearing it, and the revert shortcut,
// seen, captured, deleted or reset. Everything it shows comes from the history controller.
#include <QWidget>

class Announcer;
class HistoryController;
class KeyCap;
class QCheckBox;
class QLabel;
class QPushButton;

class HistoryPane : public QWidget
{
    Q_OBJECT
public:
    HistoryPane(HistoryController& history, Announcer& announcer, QWidget* parent = nullptr);

protected:
    // No capture outlives the pane: another tab, or the window closing, ends it.
    void hideEvent(QHideEvent* event) override;

private:
    void sync();

    HistoryController& m_history;
    Announcer& m_announcer;
    bool m_cleared = false;
    QCheckBox* m_keep;
    QPushButton* m_clear;
    QWidget* m_clearedLabel;
    QLabel* m_count;
    QLabel* m_none;
    KeyCap* m_keyCap;
    QPushButton* m_delete;
    QPushButton* m_change;
    QPushButton* m_pressKeys;
    QLabel* m_message;
};
