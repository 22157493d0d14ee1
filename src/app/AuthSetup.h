#pragma once
// The application's token manager, built the same way for the tray application and the
// WAV-file test mode.
#include "core/AuthManager.h"
#include "platform/SecretStore.h"

#include <QUrl>

#include <memory>
#include <optional>

// The account API base of the dictation server in effect now; read afresh on every call, so
// a changed server setting counts from the next request.
std::optional<QUrl> accountAPIBase();

// A manager over the keyring item of the server in effect at this moment (default or
// custom, chosen once), the network transport and the system clock.
std::unique_ptr<AuthManager> makeAuthManager(std::shared_ptr<SecretStore> secrets);
