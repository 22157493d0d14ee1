#pragma once
// The first-run window's controller, one for the whole run: it owns the onboarding state, the
// window (built at the first show(), then only hidden and shown again) and the once-a-second
// refresh of the permission rows, which runs from each show() to the next close. Onboarding
// is done only once the closing page's finish button is pressed; a window closed otherwise
// comes back at the next launch. GUI thread only.
#include "core/onboarding/OnboardingModel.h"

#include "platform/DesktopSession.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class AccountState;
class LoginItem;
class OnboardingView;
class Permissions;
class QTimer;
class QWidget;

class OnboardingWindow : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        AccountState& account;
        Permissions& permissions;
        LoginItem* loginItem = nullptr; // null: the launch-at-login choice is not carried out
        std::function<QString()> shortcutHint;
        std::function<void()> openShortcuts;
        // The compact account view of the sign-in page; null: the page stays empty.
        std::function<QWidget*(QWidget* parent)> accountView;
        // The Fn-key warning over the dictation shortcuts, the name of the desktop's Fn-key
        // setting and its settings page; absent: no warning, and no button for the page.
        std::function<bool()> fnWarning;
        std::function<QString()> fnDescribe;
        std::function<void()> openKeyboardSettings;
        // The shortcut row follows the session: in a Wayland session no X permission counts,
        // and where the desktop registers global shortcuts for us (Plasma) the row shows
        // whether ours are registered.
        DesktopSession session = {};
        std::function<bool()> shortcutsRegistered = {};
        // A GNOME Wayland session without a shortcut portal: the shortcut row says that GNOME
        // needs a keyboard shortcut of its own, and its button opens the Shortcuts pane,
        // where it is made.
        bool gnomeKeybindings = false;
    };

    explicit OnboardingWindow(Services services, QObject* parent = nullptr);
    ~OnboardingWindow() override;

    OnboardingModel model;

    // Opens the window in front at the step given, or at the one it was left on.
    void show(std::optional<OnboardingModel::Step> step = std::nullopt);
    // Null until the first show().
    QWidget* window() const { return m_window; }
    // The window exists and is on screen; never builds it.
    bool isVisible() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void finish();
    void allowAccessibility();

    Services m_services;
    QPointer<QWidget> m_window;
    OnboardingView* m_view = nullptr;
    QTimer* m_timer = nullptr;
};
