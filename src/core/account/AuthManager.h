#pragma once
// The token manager: owns the signed-in user's token set, keeps it in a token store and is
// the only code that talks to the account service.
//
// It is an actor: its state lives on a thread of its own and every operation runs its
// steps there, one operation at a time between the points where it waits for a request
// or for the refresh in flight. Calls may come from any thread; each returns a QFuture
// fulfilled on the manager's thread. Concurrent callers needing a refresh share the one
// refresh in flight.
#include "core/account/Auth.h"
#include "core/account/HTTPTransport.h"
#include "core/account/TokenStore.h"
#include "core/account/Usage.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

class AuthManager final : public QObject
{
    Q_OBJECT
public:
    // Called for every request, on the manager's thread; none means no server is set.
    using ApiBase = std::function<std::optional<QUrl>()>;
    using Clock = std::function<QDateTime()>;
    using RefreshResult = AccountResult<std::optional<AuthTokens>>;

    // How close to its expiry an access token is refreshed before use.
    static constexpr double refreshMarginSeconds = 300;
    static constexpr std::chrono::milliseconds defaultRequestTimeout{15000};

    static QDateTime systemClock();

    // Reads the store, as the first step on the manager's thread; makes no request. When it
    // held nothing then (a keyring still locked, or one whose wait ran out), the store is read
    // again by each operation that needs the tokens, until tokens are found or this run signs
    // in or out. Tokens found are kept in memory: the store is not read for each dictation.
    // The transport is the manager's own: it is shut down before the manager's thread.
    AuthManager(ApiBase apiBase, std::shared_ptr<TokenStore> store,
                std::unique_ptr<HTTPTransport> transport, Clock now = systemClock,
                std::chrono::milliseconds requestTimeout = defaultRequestTimeout);
    ~AuthManager() override;

    // The current token set; none when signed out.
    QFuture<std::optional<AuthTokens>> tokens();

    // Trades the browser's authorisation code for a token set, which replaces whatever is
    // held (also a sign-in or sign-out that happened meanwhile) and is stored.
    QFuture<AccountResult<AuthTokens>> exchange(const QString& code, const QString& codeVerifier,
                                                const std::optional<QString>& deviceName = {});

    // An access token fit to send, refreshing it first when it expires within 300 s; after
    // a failed refresh the token held then (possibly expired). Never fails.
    QFuture<std::optional<QString>> validAccessToken();

    // The refreshed token set; none without tokens or when the service refused the refresh
    // token (which signs out, unless the tokens changed meanwhile).
    QFuture<RefreshResult> refresh();

    // Signs out at once, then tells the service; never fails.
    QFuture<void> logout();

    // Deletes the account on the service and signs out; none on success.
    QFuture<std::optional<AccountError>> deleteAccount();

    // The account document.
    QFuture<AccountResult<MeResponse>> me();

Q_SIGNALS:
    // Emitted on the manager's thread each time the token set held changes: true when the
    // store did not keep it (the sign-in then lasts until the application quits), false once
    // it did, or when signed out.
    void tokensUnsavedChanged(bool unsaved);

private:
    class Lifeline;
    struct Flight;
    using Body = QList<std::pair<QString, QString>>;

    template <typename F> auto run(F op);
    template <typename T, typename F> auto after(QFuture<T> future, F fn);

    QFuture<std::optional<QString>> validAccessTokenHere();
    QFuture<RefreshResult> refreshHere();
    QFuture<RefreshResult> performRefresh(const QString& sentRefreshToken);
    QFuture<AccountResult<QByteArray>> request(const QByteArray& method, const QString& path,
                                               const std::optional<Body>& json,
                                               const std::optional<QString>& bearer);
    void setTokens(std::optional<AuthTokens> tokens);
    void lookAgainIfNoTokens();

    ApiBase m_apiBase;
    std::shared_ptr<TokenStore> m_store;
    std::unique_ptr<HTTPTransport> m_transport;
    Clock m_now;
    std::chrono::milliseconds m_requestTimeout;

    // Touched only on the manager's thread.
    std::optional<AuthTokens> m_tokens;
    // The store's word is final: it gave tokens, or this run signed in or out since.
    bool m_tokensSettled = false;
    std::shared_ptr<Flight> m_refreshing;

    std::shared_ptr<Lifeline> m_lifeline;
    std::unique_ptr<QThread> m_thread;
};
