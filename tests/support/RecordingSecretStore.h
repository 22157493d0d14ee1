/*
 * Keeps secrets in a map keyed by service and account, with one mutex guarding the map, the call
 * log and the availability flag, so the code under test may use it from another thread. read(),
 * write() and remove() log themselves and obey the flag; put(), item() and calls() are the test's
 * own way in and do neither.
 */
#pragma once
// A SecretStore in memory that records every call, and can play a keyring that is not
// there.
#include "platform/SecretStore.h"

#include <QMap>
#include <QMutex>
#include <QStringList>

#include <utility>

class RecordingSecretStore final : public SecretStore
{
public:
    std::optional<QByteArray> read(const QString& service, const QString& account) override
    {
        QMutexLocker lock(&m_mutex);
        // Logged before the availability check, so attempts on an absent keyring show up as well.
        m_calls << QStringLiteral("read %1/%2").arg(service, account);
        // An absent keyring and an absent item look the same to the caller: both give nothing.
        if (!m_available || !m_items.contains({service, account}))
            return std::nullopt;
        return m_items.value({service, account});
    }
    bool write(const QString& service, const QString& account, const QByteArray& data) override
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("write %1/%2").arg(service, account);
        if (!m_available)
            return false;
        m_items.insert({service, account}, data);
        return true;
    }
    bool remove(const QString& service, const QString& account) override
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("remove %1/%2").arg(service, account);
        if (!m_available)
            return false;
        // Removing an item that does not exist still succeeds; only an absent keyring makes it
        // fail.
        m_items.remove({service, account});
        return true;
    }

    void setAvailable(bool available)
    {
        QMutexLocker lock(&m_mutex);
        m_available = available;
    }
    void put(const QString& service, const QString& account, const QByteArray& data)
    {
        QMutexLocker lock(&m_mutex);
        m_items.insert({service, account}, data);
    }
    std::optional<QByteArray> item(const QString& service, const QString& account)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_items.contains({service, account}))
            return std::nullopt;
        return m_items.value({service, account});
    }
    QStringList calls()
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    // Not recursive: a method that holds it must not call another one that locks it, or it would
    // deadlock.
    QMutex m_mutex;
    bool m_available = true;
    QMap<std::pair<QString, QString>, QByteArray> m_items;
    QStringList m_calls;
};
