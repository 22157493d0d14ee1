#pragma once
// The settings window's tabs as preference windows show them: each pane's icon above its
// name, each tab as narrow as its name allows, so all seven panes are in view at once at the
// window's fixed width in every language. No scroll arrows, no eliding.
#include <QTabBar>
#include <QTabWidget>

class SettingsTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit SettingsTabBar(QWidget* parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
};

// A tab widget whose bar is a SettingsTabBar (the bar can only be set by a subclass).
class SettingsTabs : public QTabWidget
{
    Q_OBJECT
public:
    explicit SettingsTabs(QWidget* parent = nullptr);
};
