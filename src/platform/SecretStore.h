#pragma once
// Secrets kept by the desktop's secret service (the keyring), one item per service and
// account. Calls block until the service answers; none of them throws. A missing service
// is a state: nothing reads and nothing is written, and there is never a fallback to a
// plain file.
#include <QByteArray>
#include <QString>

#include <optional>

class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // The item's data; none when there is no such item or no usable service.
    virtual std::optional<QByteArray> read(const QString& service, const QString& account) = 0;
    // Creates the item or replaces its data; false when nothing was written.
    virtual bool write(const QString& service, const QString& account, const QByteArray& data) = 0;
    // Deletes the item; true also when there was none.
    virtual bool remove(const QString& service, const QString& account) = 0;
};
