#pragma once
// The application's token manager, built the same way for the tray application and the
// WAV-file test mode.
#include "core/account/AuthManager.h"
#include "platform/SecretStore.h"

#include <QUrl>

#include <memory>
#include <optional>

// The account API base of the dictation server in effect now; read afresh on every call, so
// a changed server setting counts from the next request.
std::optional<QUrl> accountAPIBase();

// A manager over the keyring item of the default server or of a custom one (chosen by the
// caller once per launch), the network transport and the system clock.
std::unique_ptr<AuthManager> makeAuthManager(bool usesDefaultServer,
                                             std::shared_ptr<SecretStore> secrets);
