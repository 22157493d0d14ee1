#pragma once
// The failures a user is shown. Each one's raw text, after "fail.", is the key of its text.
#include "core/protocol/SessionTypes.h"

#include <QString>

#include <array>
#include <optional>

struct DictationError;

enum class Failure {
    offline,        // a session ended abnormally without network
    unreachable,    // online, the connection never opened
    dropped,        // online, sending to the gateway failed
    failed,         // online, closed without a result; any other gateway error
    empty,          // nothing was said, or the text to insert is empty
    outdated,       // the gateway found the request malformed: the app is too old
    signIn,         // the default server needs a sign-in
    signInExpired,  // refused after one refresh, and the tokens are gone
    micOff,         // microphone access denied
    micAskAgain,    // microphone access was just asked for
    micUnavailable, // the audio capture could not start
    secureInput,    // kept in the history instead of being pasted
    axOff,          // not trusted for accessibility; the text is on the clipboard
    loginFailed,    // the web sign-in failed
    deleteFailed,   // deleting the account failed
};

template <>
inline constexpr auto rawTexts<Failure> = std::to_array<RawText<Failure>>({
    {Failure::offline, "offline"},
    {Failure::unreachable, "unreachable"},
    {Failure::dropped, "dropped"},
    {Failure::failed, "failed"},
    {Failure::empty, "empty"},
    {Failure::outdated, "outdated"},
    {Failure::signIn, "signIn"},
    {Failure::signInExpired, "signInExpired"},
    {Failure::micOff, "micOff"},
    {Failure::micAskAgain, "micAskAgain"},
    {Failure::micUnavailable, "micUnavailable"},
    {Failure::secureInput, "secureInput"},
    {Failure::axOff, "axOff"},
    {Failure::loginFailed, "loginFailed"},
    {Failure::deleteFailed, "deleteFailed"},
});

// Every case, in declaration order.
const std::array<Failure, 15>& allFailures();

// The failure for the code of a gateway "error" frame, compared exactly.
Failure failureFromServerCode(const QString& code);

// The failure for a session that ended abnormally; the error's detail is not used.
Failure failureFromSession(const DictationError& error, bool online);

// Only an empty result is quiet: no beep and no error status.
bool isQuiet(Failure failure);
