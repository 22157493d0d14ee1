#pragma once
// One row of the permission panel: the permission's mark, its title and why it is needed, and
// at the end either the granted mark or the button that asks for it. The row reads as one
// element to a screen reader; its button is named after the permission, so that the three
// "Allow" buttons tell apart.
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class PermissionRow : public QWidget
{
    Q_OBJECT
public:
    // themeIcon: the icon theme's name for the mark; ownIcon: ours, for a theme without it.
    PermissionRow(const QString& themeIcon, const QString& ownIcon, const QString& title,
                  const QString& why, std::function<void()> allow, QWidget* parent = nullptr);

    void setGranted(bool granted);
    // Replaces the explanation (a session where the permission cannot be had says why).
    void setExplanation(const QString& text);
    // A line under the explanation, for what follows from pressing the button; empty hides it.
    void setNote(const QString& text);
    // Whether the button is offered while the permission is missing.
    void setAllowable(bool allowable);

private:
    void update();

    QString m_title;
    QLabel* m_why = nullptr;
    QLabel* m_note = nullptr;
    QWidget* m_allowed = nullptr;
    QPushButton* m_allow = nullptr;
    bool m_granted = false;
    bool m_allowable = true;
};
