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

    // The frame cap: trailing white space changes no JSON, so the frame padded to exactly the
    // cap reads as the frame itself, and one byte more is refused unread. Every sixteenth
    // input only, so the megabyte of padding does not slow every run.
    if (size % 16 == 0 && qsizetype(size) <= ServerMessage::maxFrameBytes) {
        QByteArray padded = frame + QByteArray(ServerMessage::maxFrameBytes - frame.size(), ' ');
        const auto atTheCap = ServerMessage::decode(padded);
        const auto unpadded = ServerMessage::decode(frame);
        if (atTheCap.index() != unpadded.index())
            __builtin_trap();
        use(atTheCap);
        padded.append(' ');
        const auto over = ServerMessage::decode(padded);
        const auto* error = std::get_if<ServerMessage::DecodeError>(&over);
        if (!error || error->kind != ServerMessage::DecodeError::Kind::tooLarge)
            __builtin_trap();
    }
    return 0;
}
