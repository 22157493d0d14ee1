// A gateway text frame, as the socket hands it over, decoded into a server message.
#include "FuzzSupport.h"

#include "core/protocol/Protocol.h"

#include <QString>

#include <variant>

namespace {

void use(const std::variant<ServerMessage, ServerMessage::DecodeError>& decoded)
{
    if (const auto* message = std::get_if<ServerMessage>(&decoded)) {
        (void)message->isTerminal();
    } else {
        (void)std::get<ServerMessage::DecodeError>(decoded).description();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray frame = fuzz::bytes(data, size);
    // The socket delivers text frames as text; the byte form also sees invalid UTF-8.
    use(ServerMessage::decode(QString::fromUtf8(frame)));
    use(ServerMessage::decode(frame));
    return 0;
}
