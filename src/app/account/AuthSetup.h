#pragma once
// The application's token manager, built the same way for the tray application and the
// WAV-file test mode.
#include "core/account/AuthManager.h"
#include "platform/SecretStore.h"

#include <QUrl>

#include <memory>
#include <optional>

// The account API base of the dictation server in effect now, read afresh on every call, so
// a changed path counts from the next request; but none once the server's origin (scheme,
// host, port) is not the one of the launch, pinned by makeAuthManager: the tokens held belong
// to that server, and no caller (sign-in, usage, deletion) may send them elsewhere.
std::optional<QUrl> accountAPIBase();

// True when the server in effect now has another origin than the one pinned at launch: no
// account request can reach it before the next launch, so a sign-in started now could only
// fail after the browser. False before makeAuthManager has pinned one.
bool serverChangedSinceLaunch();

// A manager over the keyring item of the default server or of a custom one (chosen by the
// caller once per launch), the network transport and the system clock. Pins the origin
// accountAPIBase answers for to the server in effect now.
std::unique_ptr<AuthManager> makeAuthManager(bool usesDefaultServer,
                                             std::shared_ptr<SecretStore> secrets);
