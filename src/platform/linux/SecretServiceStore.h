#pragma once
// SecretStore on the freedesktop Secret Service (gnome-keyring, KeePassXC, ...) through
// QtKeychain. The jobs run on a thread of their own, so a blocking call never spins the
// caller's event loop (which would let other work of the caller run in the middle).
// QtKeychain queues every job of the process on the thread that used it first, so all
// stores share that one thread, which lives until the application object goes; nothing
// else in the process may use QtKeychain directly.
#include "platform/SecretStore.h"

#include <chrono>

class SecretServiceStore final : public SecretStore
{
public:
    // How long a call waits for the service before it counts as unavailable; an unlock
    // prompt of the desktop may take a while.
    static constexpr std::chrono::milliseconds defaultTimeout{30000};

    explicit SecretServiceStore(std::chrono::milliseconds timeout = defaultTimeout);

    std::optional<QByteArray> read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QByteArray& data) override;
    bool remove(const QString& service, const QString& account) override;

private:
    struct Outcome;
    template <typename MakeJob> Outcome run(MakeJob makeJob);

    std::chrono::milliseconds m_timeout;
};
