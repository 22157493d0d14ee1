// The body of a code exchange or refresh, decoded and turned into the token set to keep.
#include "FuzzSupport.h"

#include "core/account/Auth.h"

#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto decoded = TokenResponse::decode(fuzz::bytes(data, size));
    if (const auto* response = std::get_if<TokenResponse>(&decoded)) {
        static const QDateTime now(QDate(2025, 3, 4), QTime(9, 15, 27), Qt::UTC);
        const AuthTokens tokens = response->tokens(now);
        (void)tokens.needsRefresh(now, 60);
        (void)tokens.toJson();
    } else {
        (void)std::get<AuthError>(decoded).description();
    }
    return 0;
}
