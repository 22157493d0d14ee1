// The URL the browser returns on after signing in, as text from outside.
#include "FuzzSupport.h"

#include "core/account/Auth.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)AuthAPI::parseCallback(QString::fromUtf8(fuzz::bytes(data, size)));
    return 0;
}
