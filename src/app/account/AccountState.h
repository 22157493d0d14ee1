#pragma once
// The observable account state shared by the status menu, the account pane and the
// dictation flow's sign-in gate. Its actions do nothing until the application delegate
// installs its own. GUI thread only; every change emits changed().
#include "core/account/Auth.h"
#include "core/account/Usage.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AccountState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Progress of a sign-in: none under way, the browser is open, the code is being traded
    // for tokens.
    enum class Phase { idle, browser, exchanging };

    // The signed-in account's e-mail address ("" when it has none); none when signed out.
    // Every way of signing out (the pane, a deletion, the token manager dropping a refused
    // refresh token) comes through here, so a sign-out also drops the usage figures: the next
    // account must not see this one's, not even for a moment.
    std::optional<QString> signedInEmail() const { return m_email; }
    bool signedIn() const { return m_email.has_value(); }
    void setSignedInEmail(const std::optional<QString>& email);
    // Counts the sign-outs: an answer to a request started before the last one belongs to the
    // previous user.
    quint64 signOuts() const { return m_signOuts; }

    // The line the status menu and the pane show for the account: its address, the relay
    // text for a private relay address, else the text of "account.signedIn".
    QString displayName() const;

    // The domain of the private e-mail relay whose addresses are not shown.
    static constexpr const char* privateRelayDomain = "@privaterelay.appleid.com";

    Phase phase() const { return m_phase; }
    void setPhase(Phase phase);
    // A localised success message (green) and failure message (red) for the pane.
    const std::optional<QString>& notice() const { return m_notice; }
    void setNotice(const std::optional<QString>& notice);
    const std::optional<QString>& error() const { return m_error; }
    void setError(const std::optional<QString>& error);
    // The service's usage figures from the last account request, and this month's locally
    // counted inserted characters.
    const std::optional<UsageStats>& stats() const { return m_stats; }
    void setStats(const std::optional<UsageStats>& stats);
    qint64 typedChars() const { return m_typedChars; }
    void setTypedChars(qint64 count);
    // The keyring did not keep the token set held: the sign-in lasts until the application
    // quits. The pane and the tray say so; a sign-out ends it.
    bool tokensUnsaved() const { return m_tokensUnsaved; }
    void setTokensUnsaved(bool unsaved);

    std::function<void(AuthProvider)> signIn = [](AuthProvider) {};
    std::function<void()> cancelSignIn = [] {};
    std::function<void()> signOut = [] {};
    std::function<void()> deleteAccount = [] {};
    std::function<void()> loadUsage = [] {};

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_email;
    Phase m_phase = Phase::idle;
    std::optional<QString> m_notice;
    std::optional<QString> m_error;
    std::optional<UsageStats> m_stats;
    qint64 m_typedChars = 0;
    quint64 m_signOuts = 0;
    bool m_tokensUnsaved = false;
};
