// The account document, decoded and shown as the usage minutes of the week and the month.
#include "FuzzSupport.h"

#include "core/account/Usage.h"

#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto decoded = MeResponse::decode(fuzz::bytes(data, size));
    if (const auto* me = std::get_if<MeResponse>(&decoded)) {
        if (me->stats) {
            (void)me->stats->week.minutes();
            (void)me->stats->month.minutes();
        }
    } else {
        (void)std::get<AuthError>(decoded).description();
    }
    return 0;
}
