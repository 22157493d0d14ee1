#pragma once
// The observable account state shared by the status menu and, later, the account pane and
// onboarding. Its actions do nothing until the application delegate installs its own.
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AccountState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The signed-in account's e-mail address ("" when it has none); none when signed out.
    std::optional<QString> signedInEmail() const { return m_email; }
    bool signedIn() const { return m_email.has_value(); }
    void setSignedInEmail(const std::optional<QString>& email);

    // The line the status menu shows for the account: its address, the relay text for a
    // private relay address, else the text of "account.signedIn".
    QString displayName() const;

    // The domain of the private e-mail relay whose addresses are not shown.
    static constexpr const char* privateRelayDomain = "@privaterelay.appleid.com";

    std::function<void()> cancelSignIn = [] {};
    std::function<void()> signOut = [] {};
    std::function<void()> deleteAccount = [] {};
    std::function<void()> loadUsage = [] {};

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_email;
};
