#pragma once
// The first-run window's content: the step dots, the page of the current step and the footer
// of navigation buttons. It draws the onboarding state and the account state and redraws on
// every change of either; the practice page's text box keeps what was typed for the run.
#include "core/onboarding/OnboardingModel.h"

#include <QWidget>

#include <functional>
#include <optional>

class AccountState;
class PermissionRow;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

class OnboardingView : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<QString()> shortcutHint;
        std::function<void()> openShortcuts;
        std::function<QWidget*(QWidget* parent)> accountView;
        std::function<QString()> fnDescribe;
        std::function<void()> openKeyboardSettings;
        std::function<void()> allowAccessibility;
        std::function<void()> allowInputMonitoring; // null: the row offers no button
        std::function<void()> finish;
        // The shortcut row's explanation in place of the X11 one; empty: the X11 one.
        QString shortcutExplanation = {};
    };

    OnboardingView(OnboardingModel& model, AccountState& account, Actions actions,
                   QWidget* parent = nullptr);

    static constexpr int width = 600;
    static constexpr int height = 520;

    // Shown under the Accessibility row once the switch was turned on from it.
    void setAccessibilityNote(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildWelcome();
    QWidget* buildPermissions();
    QWidget* buildSignIn();
    QWidget* buildTryIt();
    QWidget* buildDone();
    QWidget* buildFooter();
    void move(int offset);
    void accountChanged();
    void update();

    OnboardingModel& m_model;
    AccountState& m_account;
    Actions m_actions;
    std::optional<QString> m_email; // the account as last seen, to notice a sign-in
    QWidget* m_dots = nullptr;
    QStackedWidget* m_pages = nullptr;
    PermissionRow* m_micRow = nullptr;
    PermissionRow* m_axRow = nullptr;
    PermissionRow* m_imRow = nullptr;
    QLabel* m_tryBody = nullptr;
    QWidget* m_missingPerms = nullptr;
    QPushButton* m_backToPerms = nullptr;
    QPlainTextEdit* m_tryBox = nullptr;
    QWidget* m_success = nullptr;
    QWidget* m_fnWarning = nullptr;
    QLabel* m_fnWarningText = nullptr;
    QPushButton* m_openKeyboard = nullptr;
    QCheckBox* m_launchAtLogin = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_later = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
};
