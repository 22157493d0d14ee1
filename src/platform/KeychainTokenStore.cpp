/*
 * Keeps the token set as compact JSON in one keyring item, addressed by the service and account
 * fixed at construction. Nothing is cached: load() reads and parses the item anew each time, and
 * save() writes the whole set.
 */
#include "platform/KeychainTokenStore.h"

#include "core/common/Log.h"

#include <QJsonDocument>
#include <QJsonParseError>

KeychainTokenStore::KeychainTokenStore(QString service, QString account,
                                       std::shared_ptr<SecretStore> secrets)
    : m_service(std::move(service))
    , m_account(std::move(account))
    , m_secrets(std::move(secrets))
{}

std::optional<AuthTokens> KeychainTokenStore::load()
{
    const std::optional<QByteArray> data = m_secrets->read(m_service, m_account);
    // A missing item and an unusable keyring both end here, without a warning.
    if (!data)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*data, &error);
    std::optional<AuthTokens> tokens;
    // Parsing alone is not enough: [] is valid JSON but no object, so tokens stays empty.
    if (error.error == QJsonParseError::NoError && doc.isObject())
        tokens = AuthTokens::fromJson(doc.object());
    if (!tokens) {
        // Left in place: the next save replaces it.
        qCWarning(logApp) << "the stored token set does not decode; reading it as signed out";
        return std::nullopt;
    }
    return tokens;
}

bool KeychainTokenStore::save(const AuthTokens& tokens)
{
    const QByteArray data = QJsonDocument(tokens.toJson()).toJson(QJsonDocument::Compact);
    if (m_secrets->write(m_service, m_account, data))
        return true;
    qCWarning(logApp) << "the token set could not be written to the keyring";
    return false;
}

void KeychainTokenStore::clear()
{
    // The caller gets no result, so this warning is the only sign that a later load() may still
    // find the tokens.
    if (!m_secrets->remove(m_service, m_account))
        qCWarning(logApp) << "the token set could not be removed from the keyring";
}
