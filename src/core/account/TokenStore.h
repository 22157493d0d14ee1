#pragma once
// Where the token set persists. A store that cannot write keeps what it had and says so; one
// that cannot read has nothing.
#include "core/account/Auth.h"

#include <QMutex>

#include <optional>

class TokenStore
{
public:
    virtual ~TokenStore() = default;
    virtual std::optional<AuthTokens> load() = 0;
    // False when the set was not kept (the keyring refused it): it then lasts for this run.
    virtual bool save(const AuthTokens& tokens) = 0;
    virtual void clear() = 0;
};

// A token store in memory, safe to call from any thread; for where no keyring is wanted.
class MemoryTokenStore final : public TokenStore
{
public:
    explicit MemoryTokenStore(std::optional<AuthTokens> initial = std::nullopt)
        : m_tokens(std::move(initial))
    {}

    std::optional<AuthTokens> load() override
    {
        QMutexLocker lock(&m_mutex);
        return m_tokens;
    }
    bool save(const AuthTokens& tokens) override
    {
        QMutexLocker lock(&m_mutex);
        m_tokens = tokens;
        return true;
    }
    void clear() override
    {
        QMutexLocker lock(&m_mutex);
        m_tokens.reset();
    }

private:
    QMutex m_mutex;
    std::optional<AuthTokens> m_tokens;
};
