/*
 * Connects the account state's callbacks to the sign-in, sign-out, deletion and usage operations,
 * and writes their results back into that state. A sign-in runs from login() through the web page
 * to completed(), then exchange(), which trades the code for tokens; failures along the way end in
 * loginFailed(). Deletion asks first, then calls the manager and re-reads its tokens whatever the
 * answer. Asynchronous answers hold a QPointer and do nothing once this object is gone. install()
 * has to run before the state's callbacks reach this object.
 */
#include "app/account/AccountActions.h"

#include "app/shell/Announce.h"
#include "app/shell/StringsBundle.h"
#include "core/account/AuthManager.h"
#include "core/common/Log.h"
#include "core/common/RedactedUrl.h"
#include "core/settings/Settings.h"

#include <QCoreApplication>
#include <QPointer>

AccountActions::AccountActions(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Queued from the manager's thread, in order with the answers of its operations.
    connect(&m_services.manager, &AuthManager::tokensUnsavedChanged, this,
            [this](bool unsaved) { m_services.state.setTokensUnsaved(unsaved); });
}

void AccountActions::install()
{
    // The state keeps these callbacks and may outlive this object, so they hold a guarded pointer
    // that turns null on destruction instead of a bare `this`.
    QPointer<AccountActions> self(this);
    AccountState& state = m_services.state;
    state.signIn = [self](AuthProvider provider) {
        if (self)
            self->login(provider);
    };
    state.cancelSignIn = [self] {
        if (self)
            self->cancelLogin();
    };
    state.signOut = [self] {
        if (self)
            self->logout();
    };
    state.deleteAccount = [self] {
        if (self)
            self->confirmDeleteAccount();
    };
    state.loadUsage = [self] {
        if (self)
            self->loadUsage();
    };
}

void AccountActions::login(AuthProvider provider)
{
    // A second request while the page is open is dropped before it can clear the messages or
    // replace the verifier the open page depends on.
    if (m_services.webLogin.isOpen())
        return;
    AccountState& state = m_services.state;
    state.setError(std::nullopt);
    state.setNotice(std::nullopt);
    const QUrl server = Settings::serverURL.get();
    const std::optional<QUrl> base = AuthAPI::baseURL(server);
    if (!base) {
        loginFailed(QStringLiteral("no API base for ") + redactedUrl(server));
        return;
    }
    if (m_services.serverChanged()) {
        // The exchange would be refused after the user went through the provider's page.
        loginFailed(QStringLiteral("the server changed since launch: ") + redactedUrl(server),
                    "fail.restartToSignIn");
        return;
    }
    // The challenge travels in the start URL while the verifier stays in the callback below, to be
    // handed over with the code in exchange(). Both must come from the same generate() call.
    const std::optional<PKCE> pkce = PKCE::generate();
    if (!pkce) {
        loginFailed(QStringLiteral("no secure random source for the sign-in"));
        return;
    }
    // Set before start(), so that an outcome reported during that call is not overwritten by the
    // browser phase.
    state.setPhase(AccountState::Phase::browser);
    const QUrl start = AuthAPI::webStartURL(*base, provider, pkce->challenge);
    QPointer<AccountActions> self(this);
    m_services.webLogin.start(start, [self, verifier = pkce->verifier](const auto& outcome) {
        if (self)
            self->completed(outcome, verifier);
    });
}

void AccountActions::completed(const WebLogin::Outcome& outcome, const QString& verifier)
{
    AccountState& state = m_services.state;
    if (outcome.failed) {
        loginFailed(QStringLiteral("web login: ") + AuthError::invalidResponse().description());
        return;
    }
    // No failure and no callback URL means the page ended without an answer: back to idle, with no
    // error shown.
    if (!outcome.callbackURL) {
        state.setPhase(AccountState::Phase::idle);
        return;
    }
    const AuthAPI::CallbackResult result = AuthAPI::parseCallback(*outcome.callbackURL);
    if (result.kind == AuthAPI::CallbackResult::Kind::code) {
        state.setPhase(AccountState::Phase::exchanging);
        exchange(result.text, verifier);
    } else if (result.text == u"cancelled") {
        // A refusal at the provider's page is the user's choice, so it ends quietly like a closed
        // page; other texts are reported as failures.
        state.setPhase(AccountState::Phase::idle);
    } else {
        loginFailed(QStringLiteral("callback: ") + result.text);
    }
}

void AccountActions::exchange(const QString& code, const QString& verifier)
{
    // The device name is optional twice over: the service may be unset, or it may answer with
    // nothing.
    const std::optional<QString> device =
        m_services.deviceName ? m_services.deviceName() : std::nullopt;
    QPointer<AccountActions> self(this);
    // Answers arrive through the application object, which outlives us (Qt asserts when a
    // continuation's context has gone first); `self` says whether we are still here.
    m_services.manager.exchange(code, verifier, device)
        .then(QCoreApplication::instance(), [self](const AccountResult<AuthTokens>& result) {
            if (!self)
                return;
            if (const auto* error = std::get_if<AccountError>(&result)) {
                self->loginFailed(QStringLiteral("exchange: ") + description(*error));
                return;
            }
            const AuthTokens& tokens = std::get<AuthTokens>(result);
            AccountState& state = self->m_services.state;
            // Tokens without an address still count as a sign-in, so the address becomes an empty
            // string; nullopt is what logout() sets.
            state.setSignedInEmail(tokens.email.value_or(QString()));
            self->m_services.tokensChanged();
            state.setPhase(AccountState::Phase::idle);
            self->m_services.signedIn();
        });
}

// The detail goes to the failure record and the log, while the user sees and hears just the
// localized text for textKey. Returning to idle here lets callers simply return afterwards.
void AccountActions::loginFailed(const QString& detail, const char* textKey)
{
    m_services.recordFailure(QStringLiteral("loginFailed — ") + detail);
    qCWarning(logApp).noquote() << QStringLiteral("로그인 실패: ") + detail;
    AccountState& state = m_services.state;
    state.setPhase(AccountState::Phase::idle);
    const QString text = localized(textKey);
    state.setError(text);
    announce(m_services.announcer, text);
}

void AccountActions::cancelLogin()
{
    // The phase is left alone here; completed() resets it when an outcome without a callback URL
    // arrives.
    m_services.webLogin.cancel();
}

void AccountActions::logout()
{
    AccountState& state = m_services.state;
    // Drops the usage figures with the address.
    state.setSignedInEmail(std::nullopt);
    m_services.tokensChanged();
    state.setError(std::nullopt);
    state.setNotice(std::nullopt);
    m_services.manager.logout();
}

void AccountActions::confirmDeleteAccount()
{
    // One question or deletion at a time, and none without a way to ask or an account to delete.
    if (!m_services.confirmDeletion || m_askingDeletion || m_deleting ||
        !m_services.state.signedIn())
        return;
    // Set before asking, since an answer given during the call itself would otherwise be ignored.
    m_askingDeletion = true;
    const quint64 question = ++m_deletionQuestion;
    const quint64 signOuts = m_services.state.signOuts();
    QPointer<AccountActions> self(this);
    m_services.confirmDeletion([self, question, signOuts](bool confirmed) {
        // Accepts one answer per question. A repeated answer to question 1 that arrives while
        // question 2 is open finds the asking flag set, but 1 differs from 2 and it is dropped.
        if (!self || !self->m_askingDeletion || self->m_deletionQuestion != question)
            return;
        self->m_askingDeletion = false;
        AccountState& state = self->m_services.state;
        // The consent holds for the session it was asked in. After a sign-out and a new sign-in
        // signedIn() is true again, but the changed sign-out count still rejects the old answer.
        if (!confirmed || !state.signedIn() || state.signOuts() != signOuts)
            return;
        state.setError(std::nullopt);
        self->deleteAccount();
    });
}

void AccountActions::deleteAccount()
{
    // Blocks further deletion questions until the manager has answered, whether with success or an
    // error.
    m_deleting = true;
    QPointer<AccountActions> self(this);
    m_services.manager.deleteAccount().then(
        QCoreApplication::instance(), [self](const std::optional<AccountError>& error) {
            if (!self)
                return;
            self->m_deleting = false;
            AccountState& state = self->m_services.state;
            if (!error) {
                const QString text = localized("account.deleted");
                state.setNotice(text);
                announce(self->m_services.announcer, text);
                // The figures go at once; the address when the manager's set is read below.
                state.setStats(std::nullopt);
                state.setTypedChars(0);
            } else {
                const QString detail = description(*error);
                self->m_services.recordFailure(QStringLiteral("deleteFailed — ") + detail);
                qCWarning(logApp).noquote() << QStringLiteral("계정 삭제 실패: ") + detail;
                const QString text = localized("fail.deleteFailed");
                state.setError(text);
                announce(self->m_services.announcer, text);
            }
            // Runs after a failure too, so the shown address follows the tokens the manager really
            // holds rather than an assumption drawn from the result.
            self->followManager();
        });
}

void AccountActions::followManager()
{
    QPointer<AccountActions> self(this);
    m_services.manager.tokens().then(
        QCoreApplication::instance(), [self](const std::optional<AuthTokens>& tokens) {
            if (!self)
                return;
            // Held tokens lacking an address give an empty string, and no tokens give nullopt, the
            // same distinction exchange() and logout() make.
            self->m_services.state.setSignedInEmail(
                tokens ? std::optional(tokens->email.value_or(QString())) : std::nullopt);
            self->m_services.tokensChanged();
        });
}

void AccountActions::loadUsage()
{
    // This month's typed characters come from the local log and appear at once, without waiting
    // for the request below.
    m_services.state.setTypedChars(
        TypedCharsLog::load().thisMonth(m_services.now(), DayCalendar::current()));
    QPointer<AccountActions> self(this);
    const quint64 signOuts = m_services.state.signOuts();
    m_services.manager.me().then(QCoreApplication::instance(),
                                 [self, signOuts](const AccountResult<MeResponse>& result) {
                                     // Figures requested before a sign-out are discarded, or they
                                     // could show up under the next account.
                                     if (!self || self->m_services.state.signOuts() != signOuts)
                                         return;
                                     const auto* me = std::get_if<MeResponse>(&result);
                                     // An error clears the earlier figures without a message to
                                     // the user.
                                     self->m_services.state.setStats(me ? me->stats : std::nullopt);
                                 });
}
