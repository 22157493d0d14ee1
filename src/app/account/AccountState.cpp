/*
 * Each setter stores a value and emits changed() only when it differs from the one held, so
 * listeners can write back an equal value without causing a loop.
 */
#include "app/account/AccountState.h"

#include "app/shell/StringsBundle.h"

namespace {

template <typename T> bool assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void AccountState::setSignedInEmail(const std::optional<QString>& email)
{
    const bool signingOut = m_email && !email;
    // An empty address still means signed in; only none means signed out.
    if (!assign(m_email, email))
        return;
    // The fields are reset directly, not through their setters, so listeners get one signal and
    // never see a half-cleared account.
    if (signingOut) {
        ++m_signOuts;
        m_stats.reset();
        m_typedChars = 0;
        m_tokensUnsaved = false;
    }
    Q_EMIT changed();
}

void AccountState::setPhase(Phase phase)
{
    if (assign(m_phase, phase))
        Q_EMIT changed();
}

void AccountState::setNotice(const std::optional<QString>& notice)
{
    if (assign(m_notice, notice))
        Q_EMIT changed();
}

void AccountState::setError(const std::optional<QString>& error)
{
    if (assign(m_error, error))
        Q_EMIT changed();
}

void AccountState::setStats(const std::optional<UsageStats>& stats)
{
    if (assign(m_stats, stats))
        Q_EMIT changed();
}

void AccountState::setTypedChars(qint64 count)
{
    if (assign(m_typedChars, count))
        Q_EMIT changed();
}

void AccountState::setTokensUnsaved(bool unsaved)
{
    if (assign(m_tokensUnsaved, unsaved))
        Q_EMIT changed();
}

QString AccountState::displayName() const
{
    if (!m_email || m_email->isEmpty())
        return localized("account.signedIn");
    // Compared in lower case, so the relay domain is recognised however the address is
    // capitalised.
    if (m_email->toLower().endsWith(QLatin1String(privateRelayDomain)))
        return localized("account.appleRelay");
    return *m_email;
}
