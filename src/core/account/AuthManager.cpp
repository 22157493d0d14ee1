/*
 * Keeps one set of sign-in tokens and runs account requests against it on a thread of its own. A
 * public call hops onto that thread through the lifeline, does its work in steps chained by
 * after(), and hands the caller a future at once. Because the steps share one thread, the token
 * set and the refresh in flight need no lock; but the set can change between two steps, while a
 * request is out, so steps that depend on it look again. Requests go through request(), which
 * turns HTTP outcomes into results or errors. Refreshes are merged into one flight, and
 * setTokens() is where a changed set reaches the store and the listeners.
 */
#include "core/account/AuthManager.h"

#include "core/common/Log.h"
#include "core/common/RedactedUrl.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPromise>
#include <QThread>

#include <type_traits>

// Continuations of the manager run on its thread only while it lives. Qt's context-bound
// continuations cannot promise that across threads (a late reply would reach a destroyed
// context), so every step goes through this: a queued call while the manager is alive, a
// direct one when already on its thread, nothing once it is gone.
class AuthManager::Lifeline
{
public:
    explicit Lifeline(AuthManager* target)
        : m_target(target)
    {}

    template <typename F> void call(F&& fn)
    {
        // Held across both the check and the posting below, so detach() cannot slip in between and
        // let the manager be destroyed while an event is being posted to it.
        QMutexLocker lock(&m_mutex);
        if (!m_target)
            return;
        if (QThread::currentThread() == m_target->thread()) {
            // Released before the direct call because fn may come back here: a step that chains
            // onto a finished future runs its continuation at once, and this mutex is not
            // recursive.
            lock.unlock();
            fn();
            return;
        }
        QMetaObject::invokeMethod(m_target, std::forward<F>(fn), Qt::QueuedConnection);
    }

    void detach()
    {
        // Waits for a call() that is posting at this moment; after it returns, no further step is
        // queued or started through the lifeline.
        QMutexLocker lock(&m_mutex);
        m_target = nullptr;
    }

private:
    QMutex m_mutex;
    // Guarded by m_mutex; null once the manager has begun its destruction.
    AuthManager* m_target;
};

// The refresh in flight: everyone who asked for it while it ran gets its one result.
struct AuthManager::Flight
{
    std::vector<std::shared_ptr<QPromise<RefreshResult>>> waiters;
};

namespace {

// Tells whether a step returned a plain value or a QFuture, and which value its caller finally
// gets: both QString and QFuture<QString> give type QString, and only the second has isFuture set.
template <typename T> struct FutureValue
{
    using type = T;
    static constexpr bool isFuture = false;
};
template <typename T> struct FutureValue<QFuture<T>>
{
    using type = T;
    static constexpr bool isFuture = true;
};

// Wraps a known value so that a branch with nothing to wait for has the same return type as one
// that sends a request.
template <typename T> QFuture<T> ready(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

template <typename T> void fulfil(QPromise<T>& promise, T value)
{
    promise.addResult(std::move(value));
    promise.finish();
}

// True only for the unauthorized kind, which request() produces for status 401. Transport failures
// and other statuses give false, so they lead neither to a retry nor to a sign-out.
bool isUnauthorized(const AccountError& error)
{
    const auto* auth = std::get_if<AuthError>(&error);
    return auth && auth->kind == AuthError::Kind::unauthorized;
}

} // namespace

// Runs op() on the manager's thread; op returns a QFuture whose value the caller gets.
template <typename F> auto AuthManager::run(F op)
{
    using Value = typename FutureValue<std::invoke_result_t<F&>>::type;
    // Shared because the closures that carry it are copied or moved between threads. If they are
    // dropped unrun, the last reference goes, and destroying an unfinished QPromise cancels the
    // caller's future instead of leaving it waiting.
    auto promise = std::make_shared<QPromise<Value>>();
    promise->start();
    QFuture<Value> out = promise->future();
    m_lifeline->call([op = std::move(op), promise]() mutable {
        op().then([promise](Value v) { fulfil(*promise, std::move(v)); });
    });
    return out;
}

// Runs fn(value) on the manager's thread once the future has its value. When fn returns a
// future, the result follows that future.
template <typename T, typename F> auto AuthManager::after(QFuture<T> future, F fn)
{
    using Returned = std::invoke_result_t<F&, T>;
    using Value = typename FutureValue<Returned>::type;
    auto promise = std::make_shared<QPromise<Value>>();
    promise->start();
    QFuture<Value> out = promise->future();
    // The continuation may run on whichever thread completes the future, so it touches nothing of
    // the manager and only passes the value to the lifeline. It holds the lifeline by shared
    // pointer, which therefore outlives the manager if the reply comes late. A cancelled future
    // skips this continuation, and the cancellation passes on to the returned one.
    future.then([lifeline = m_lifeline, fn = std::move(fn), promise](T value) mutable {
        lifeline->call([fn = std::move(fn), promise, value = std::move(value)]() mutable {
            if constexpr (FutureValue<Returned>::isFuture)
                fn(std::move(value)).then([promise](Value v) { fulfil(*promise, std::move(v)); });
            else
                fulfil(*promise, fn(std::move(value)));
        });
    });
    return out;
}

QDateTime AuthManager::systemClock()
{
    return QDateTime::currentDateTimeUtc();
}

AuthManager::AuthManager(ApiBase apiBase, std::shared_ptr<TokenStore> store,
                         std::unique_ptr<HTTPTransport> transport, Clock now,
                         std::chrono::milliseconds requestTimeout)
    : m_apiBase(std::move(apiBase))
    , m_store(std::move(store))
    , m_transport(std::move(transport))
    , m_now(std::move(now))
    , m_requestTimeout(requestTimeout)
    , m_lifeline(std::make_shared<Lifeline>(this))
    , m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("AuthManager"));
    // Comes before the first lifeline call: call() compares the current thread with the manager's,
    // and without the move it would load the store directly on the constructing thread.
    moveToThread(m_thread.get());
    m_thread->start();
    // The first event on the manager's thread, so every operation sees the stored set.
    m_lifeline->call([this] {
        // An empty result leaves the set unsettled, so later operations read the store again.
        m_tokens = m_store->load();
        m_tokensSettled = m_tokens.has_value();
    });
}

AuthManager::~AuthManager()
{
    // Nothing of the manager runs after this: steps still queued or arriving are dropped
    // and their callers' futures cancelled.
    m_lifeline->detach();
    // The order matters: with the lifeline detached no new step can start, and wait() lets a step
    // already running finish while the members it uses still exist. The transport goes only after
    // that.
    m_thread->quit();
    m_thread->wait();
    m_transport.reset();
}

// ---- Public operations: each hops onto the manager's thread ----

QFuture<std::optional<AuthTokens>> AuthManager::tokens()
{
    // Gives the set as held, expired or not; no refresh is started here.
    return run([this] {
        lookAgainIfNoTokens();
        return ready(m_tokens);
    });
}

QFuture<AccountResult<AuthTokens>> AuthManager::exchange(const QString& code,
                                                         const QString& codeVerifier,
                                                         const std::optional<QString>& deviceName)
{
    return run([this, code, codeVerifier, deviceName] {
        Body body{{QStringLiteral("code"), code},
                  {QStringLiteral("codeVerifier"), codeVerifier},
                  {QStringLiteral("platform"), AuthAPI::platform}};
        if (deviceName)
            body.append({QStringLiteral("deviceName"), *deviceName});
        return after(request("POST", QStringLiteral("auth/exchange"), body, std::nullopt),
                     [this](AccountResult<QByteArray> r) -> AccountResult<AuthTokens> {
                         // A failed exchange leaves the set already held untouched.
                         if (auto* error = std::get_if<AccountError>(&r))
                             return *error;
                         auto decoded = TokenResponse::decode(std::get<QByteArray>(r));
                         if (auto* error = std::get_if<AuthError>(&decoded))
                             return AccountError(*error);
                         // Overwrites whatever happened while the request was out.
                         const AuthTokens fresh = std::get<TokenResponse>(decoded).tokens(m_now());
                         setTokens(fresh);
                         return fresh;
                     });
    });
}

QFuture<std::optional<QString>> AuthManager::validAccessToken()
{
    return run([this] { return validAccessTokenHere(); });
}

QFuture<AuthManager::RefreshResult> AuthManager::refresh()
{
    return run([this] { return refreshHere(); });
}

QFuture<void> AuthManager::logout()
{
    // run() needs a value to pass on, so an empty monostate stands in until the last line turns
    // the result into QFuture<void>.
    auto done = run([this]() -> QFuture<std::monostate> {
        lookAgainIfNoTokens();
        if (!m_tokens)
            return ready(std::monostate{});
        // Copied out first, since setTokens() below discards the set it lives in.
        const QString refreshToken = m_tokens->refreshToken;
        // Signed out before the request: a refresh still out now finds nothing to replace.
        setTokens(std::nullopt);
        // The outcome is ignored: the local sign-out has already happened, and the future only
        // tells that the request has ended, well or not.
        return after(request("POST", QStringLiteral("auth/logout"),
                             Body{{QStringLiteral("refreshToken"), refreshToken}}, std::nullopt),
                     [](const AccountResult<QByteArray>&) { return std::monostate{}; });
    });
    return done.then([](std::monostate) {});
}

QFuture<std::optional<AccountError>> AuthManager::deleteAccount()
{
    using Outcome = std::optional<AccountError>;
    return run([this] {
        return after(
            validAccessTokenHere(), [this](std::optional<QString> token) -> QFuture<Outcome> {
                if (!token)
                    return ready(Outcome(AuthError::unauthorized()));
                // Shared by the first and the second attempt. An empty Outcome means the account
                // is deleted, and only then are the tokens dropped; on an error they stay.
                const auto signedOutOnSuccess =
                    [this](const AccountResult<QByteArray>& r) -> Outcome {
                    if (auto* error = std::get_if<AccountError>(&r))
                        return *error;
                    setTokens(std::nullopt);
                    return std::nullopt;
                };
                return after(
                    request("DELETE", QStringLiteral("me"), std::nullopt, token),
                    [this, signedOutOnSuccess](AccountResult<QByteArray> r) -> QFuture<Outcome> {
                        auto* error = std::get_if<AccountError>(&r);
                        // Success and every error but a 401 end here. A 401 can meet a token that
                        // still looked valid by the local clock, which is why a refresh is worth
                        // trying.
                        if (!error || !isUnauthorized(*error))
                            return ready(signedOutOnSuccess(r));
                        // One refresh and one more attempt; there is no third.
                        return after(refreshHere(),
                                     [this, signedOutOnSuccess](
                                         RefreshResult refreshed) -> QFuture<Outcome> {
                                         // The refresh's own failure, such as a lost connection,
                                         // is reported in place of the 401 that led to it.
                                         if (auto* failure = std::get_if<AccountError>(&refreshed))
                                             return ready(Outcome(*failure));
                                         const auto& tokens =
                                             std::get<std::optional<AuthTokens>>(refreshed);
                                         // No tokens after the refresh means the user is signed
                                         // out, so there is nothing to repeat the request with.
                                         if (!tokens)
                                             return ready(Outcome(AuthError::unauthorized()));
                                         return after(request("DELETE", QStringLiteral("me"),
                                                              std::nullopt, tokens->accessToken),
                                                      signedOutOnSuccess);
                                     });
                    });
            });
    });
}

QFuture<AccountResult<MeResponse>> AuthManager::me()
{
    using Outcome = AccountResult<MeResponse>;
    // Turns a raw reply into the caller's result; a body that does not decode becomes an error
    // just like a failed request.
    const auto decoded = [](const AccountResult<QByteArray>& r) -> Outcome {
        if (auto* error = std::get_if<AccountError>(&r))
            return *error;
        auto me = MeResponse::decode(std::get<QByteArray>(r));
        if (auto* error = std::get_if<AuthError>(&me))
            return AccountError(*error);
        return std::get<MeResponse>(me);
    };
    return run([this, decoded] {
        return after(
            validAccessTokenHere(),
            [this, decoded](std::optional<QString> token) -> QFuture<Outcome> {
                if (!token)
                    return ready(Outcome(AccountError(AuthError::unauthorized())));
                return after(
                    request("GET", QStringLiteral("me"), std::nullopt, token),
                    [this, decoded](AccountResult<QByteArray> r) -> QFuture<Outcome> {
                        auto* error = std::get_if<AccountError>(&r);
                        // Same path as deleteAccount(): a 401 leads to one refresh and one repeat,
                        // whose result is final even if it is another 401. Neither outcome of the
                        // request itself changes the tokens.
                        if (!error || !isUnauthorized(*error))
                            return ready(decoded(r));
                        return after(
                            refreshHere(),
                            [this, decoded](RefreshResult refreshed) -> QFuture<Outcome> {
                                if (auto* failure = std::get_if<AccountError>(&refreshed))
                                    return ready(Outcome(*failure));
                                const auto& tokens = std::get<std::optional<AuthTokens>>(refreshed);
                                if (!tokens)
                                    return ready(Outcome(AccountError(AuthError::unauthorized())));
                                return after(request("GET", QStringLiteral("me"), std::nullopt,
                                                     tokens->accessToken),
                                             decoded);
                            });
                    });
            });
    });
}

// ---- Steps on the manager's thread ----

QFuture<std::optional<QString>> AuthManager::validAccessTokenHere()
{
    lookAgainIfNoTokens();
    if (!m_tokens)
        return ready(std::optional<QString>());
    // The margin renews a token shortly before it expires. Were it 60 seconds, a token expiring at
    // 12:00:00 would be returned as it is at 11:58:59 and refreshed from 11:59:00 on.
    if (!m_tokens->needsRefresh(m_now(), refreshMarginSeconds))
        return ready(std::optional<QString>(m_tokens->accessToken));
    return after(refreshHere(), [this](RefreshResult r) -> std::optional<QString> {
        // An empty set inside a successful result means signed out, which differs from the error
        // case below: here no token is given.
        if (auto* tokens = std::get_if<std::optional<AuthTokens>>(&r))
            return *tokens ? std::optional<QString>((*tokens)->accessToken) : std::nullopt;
        // A failed refresh leaves the dictation with what is held, even an expired token.
        return m_tokens ? std::optional<QString>(m_tokens->accessToken) : std::nullopt;
    });
}

QFuture<AuthManager::RefreshResult> AuthManager::refreshHere()
{
    auto waiter = std::make_shared<QPromise<RefreshResult>>();
    waiter->start();
    QFuture<RefreshResult> mine = waiter->future();
    // Joins the running flight, so the same refresh token is not sent twice at once. Three callers
    // during one flight cause one request and get three copies of its result.
    if (m_refreshing) {
        m_refreshing->waiters.push_back(std::move(waiter));
        return mine;
    }
    lookAgainIfNoTokens();
    if (!m_tokens)
        return ready(RefreshResult(std::nullopt));

    // Stored before anything is awaited, so every refresh asked for meanwhile joins it. It
    // belongs to no caller and runs to its end.
    auto flight = std::make_shared<Flight>();
    flight->waiters.push_back(std::move(waiter));
    m_refreshing = flight;
    // With no server configured the whole chain can finish inside this statement, as its futures
    // are ready and the thread is already right. Had m_refreshing been set afterwards, it would
    // keep a finished flight, and later callers would join it and wait without end.
    after(performRefresh(m_tokens->refreshToken), [this, flight](RefreshResult r) {
        if (m_refreshing == flight)
            m_refreshing.reset();
        // The flight is cleared before the waiters are answered, so a caller that asks for another
        // refresh in response starts a new one instead of joining this one.
        const auto waiters = std::move(flight->waiters);
        for (const auto& w : waiters)
            fulfil(*w, r);
        // A placeholder: after() passes on the value its function returns, so the function cannot
        // return void.
        return 0;
    });
    return mine;
}

QFuture<AuthManager::RefreshResult> AuthManager::performRefresh(const QString& sent)
{
    // The token sent is copied into the continuation, because the caller's reference points into
    // m_tokens, which may be replaced before the reply comes.
    return after(request("POST", QStringLiteral("auth/refresh"),
                         Body{{QStringLiteral("refreshToken"), sent}}, std::nullopt),
                 [this, sent](AccountResult<QByteArray> r) -> RefreshResult {
                     // Judged when the reply arrives, not when the request was sent. If token A
                     // was sent and a sign-in has since stored B, this is false and the reply
                     // about A must not touch B.
                     const bool unchanged = m_tokens && m_tokens->refreshToken == sent;
                     if (auto* error = std::get_if<AccountError>(&r)) {
                         if (!isUnauthorized(*error))
                             return *error;
                         // Refused: sign out, unless a sign-in or sign-out got there first.
                         if (unchanged)
                             setTokens(std::nullopt);
                         return std::nullopt;
                     }
                     auto decoded = TokenResponse::decode(std::get<QByteArray>(r));
                     if (auto* error = std::get_if<AuthError>(&decoded))
                         return AccountError(*error);
                     const AuthTokens fresh = std::get<TokenResponse>(decoded).tokens(m_now());
                     // The late reply's tokens are dropped and the caller gets what is held now:
                     // the set of the newer sign-in, or none after a sign-out.
                     if (!unchanged)
                         return m_tokens;
                     setTokens(fresh);
                     return fresh;
                 });
}

QFuture<AccountResult<QByteArray>> AuthManager::request(const QByteArray& method,
                                                        const QString& path,
                                                        const std::optional<Body>& json,
                                                        const std::optional<QString>& bearer)
{
    using Outcome = AccountResult<QByteArray>;
    // Asked anew for each request, so a changed server address applies from the next one on. No
    // function set and no URL given both end as noServer.
    const std::optional<QUrl> base = m_apiBase ? m_apiBase() : std::nullopt;
    if (!base)
        return ready(Outcome(AccountError(AuthError::noServer())));
    // A "ws" gateway gives a plain-HTTP base, which is right for a gateway on this machine
    // only: credentials never cross a network in clear.
    if (base->scheme().compare(u"http", Qt::CaseInsensitive) == 0 && !mayCarryCredentials(*base)) {
        qCWarning(logApp).noquote() << "account requests over plain HTTP go to this machine only;"
                                    << "refused for" << redactedUrl(*base);
        return ready(Outcome(AccountError(AuthError::noServer())));
    }

    HTTPRequest req;
    req.url = AuthAPI::appendingPath(*base, path);
    req.method = method;
    req.timeout = m_requestTimeout;
    if (json) {
        QJsonObject object;
        for (const auto& [key, value] : *json)
            object.insert(key, value);
        req.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
        req.headers.emplaceBack("Content-Type", "application/json");
    }
    if (bearer)
        req.headers.emplaceBack("Authorization", "Bearer " + bearer->toUtf8());

    // A transport that gives up on a request (it is shutting down) still answers it.
    QFuture<AccountResult<HTTPResponse>> sent = m_transport->send(req).onCanceled([] {
        return AccountResult<HTTPResponse>(AccountError(TransportError{
            QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled")}));
    });
    return after(std::move(sent), [](AccountResult<HTTPResponse> r) -> Outcome {
        if (auto* error = std::get_if<AccountError>(&r))
            return *error;
        const HTTPResponse& response = std::get<HTTPResponse>(r);
        // Any 2xx counts as success, so a 204 gives its body, usually empty. A 401 becomes
        // unauthorized whatever its body says, which the retry and sign-out logic relies on. Other
        // statuses become server errors: a 502 whose body does not decode gives status 502 with
        // the code "http".
        if (response.status >= 200 && response.status <= 299)
            return response.body;
        if (response.status == 401)
            return AccountError(AuthError::unauthorized());
        const auto body = APIErrorBody::decode(response.body);
        return AccountError(
            AuthError::server(response.status, body ? body->error : QStringLiteral("http")));
    });
}

void AuthManager::lookAgainIfNoTokens()
{
    // Rereads the store only while nothing has been found or set yet. After a sign-out the set is
    // empty but settled, so the store is not consulted again and cannot bring old tokens back.
    if (m_tokens || m_tokensSettled)
        return;
    m_tokens = m_store->load();
    m_tokensSettled = m_tokens.has_value();
}

void AuthManager::setTokens(std::optional<AuthTokens> tokens)
{
    // Settled for an empty set too, which is what makes a sign-out final for
    // lookAgainIfNoTokens().
    m_tokensSettled = true;
    m_tokens = std::move(tokens);
    bool unsaved = false;
    // A failed save does not undo the sign-in: the tokens stay in use in memory, and the signal is
    // how listeners learn that they were not stored.
    if (m_tokens)
        unsaved = !m_store->save(*m_tokens);
    else
        m_store->clear();
    // Emitted on the manager's thread at each change, also with false, which withdraws an earlier
    // report of unsaved tokens.
    Q_EMIT tokensUnsavedChanged(unsaved);
}
