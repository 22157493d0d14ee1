// The body of a failed account request.
#include "FuzzSupport.h"

#include "core/account/Auth.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (const auto body = APIErrorBody::decode(fuzz::bytes(data, size))) {
        (void)AuthError::server(500, body->error).description();
    }
    return 0;
}
