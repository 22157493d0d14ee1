#pragma once
// The account actions behind the account state's slots: the browser sign-in with its
// callback and code exchange, cancelling it, signing out, deleting the account after asking,
// and loading the usage figures. They keep the account state in step with the token manager
// and report outcomes through the state's notice and error, announcements and the log.
// GUI thread only.
#include "app/account/AccountState.h"
#include "app/account/WebLogin.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class Announcer;
class AuthManager;

class AccountActions : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        AccountState& state;
        AuthManager& manager;
        WebLogin& webLogin;
        Announcer& announcer;
        // Asks whether to delete the account and answers true to go on, now or later (the
        // question may stay open while the event loop runs).
        using Answer = std::function<void(bool)>;
        std::function<void(Answer)> confirmDeletion;
        // The technical detail of the last failure, for the diagnostics report.
        std::function<void(const QString&)> recordFailure = [](const QString&) {};
        // The account state's tokens changed; the tray's look may follow.
        std::function<void()> tokensChanged = [] {};
        // A sign-in finished: a sign-in failure still on show may go.
        std::function<void()> signedIn = [] {};
        // This computer's name as sent with the code exchange; none when there is none.
        std::function<std::optional<QString>()> deviceName;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        // The server was changed since the token manager was made for another one; its
        // requests are refused until a restart (serverChangedSinceLaunch in AuthSetup.h).
        std::function<bool()> serverChanged = [] { return false; };
    };

    explicit AccountActions(Services services, QObject* parent = nullptr);

    // Fills the account state's action slots with these actions.
    void install();

    void login(AuthProvider provider);
    void cancelLogin();
    void logout();
    void confirmDeleteAccount();
    void loadUsage();

private:
    void completed(const WebLogin::Outcome& outcome, const QString& verifier);
    void exchange(const QString& code, const QString& verifier);
    void loginFailed(const QString& detail, const char* textKey = "fail.loginFailed");
    void deleteAccount();
    void followManager();

    Services m_services;
    // One deletion question at a time, and none while a deletion runs: a second question (a
    // press that reached the pane past the first one's modality) would be answered after
    // the account is gone. An answer counts once, for the question now open, and only while
    // the account that was asked about is still signed in.
    quint64 m_deletionQuestion = 0;
    bool m_askingDeletion = false;
    bool m_deleting = false;
};
