#pragma once
// A row of mutually exclusive buttons, one per option, standing for a segmented control.
// Screen readers find each button by the picker's title and the option ("Mode of F5: Hold"),
// since one window may show several pickers of the same options.
#include <QStringList>
#include <QWidget>

class QButtonGroup;

class SegmentedPicker : public QWidget
{
    Q_OBJECT
public:
    SegmentedPicker(const QString& title, const QStringList& options, QWidget* parent = nullptr);

    int current() const;
    // Shows the option without telling anyone.
    void setCurrent(int index);

Q_SIGNALS:
    // The user picked another option.
    void chosen(int index);

private:
    QButtonGroup* m_group;
};
