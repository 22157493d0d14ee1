#include "app/account/AccountState.h"

#include "app/shell/StringsBundle.h"

void AccountState::setSignedInEmail(const std::optional<QString>& email)
{
    if (email == m_email)
        return;
    m_email = email;
    Q_EMIT changed();
}

QString AccountState::displayName() const
{
    if (!m_email || m_email->isEmpty())
        return localized("account.signedIn");
    if (m_email->toLower().endsWith(QLatin1String(privateRelayDomain)))
        return localized("account.appleRelay");
    return *m_email;
}
