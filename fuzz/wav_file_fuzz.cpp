// A WAV file given to the file test, parsed as a whole; a file in the stream format is also
// written back, which must give the same samples.
#include "FuzzSupport.h"

#include "core/protocol/WAVFile.h"

#include <cstdlib>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto parsed = WAVFile::parse(fuzz::bytes(data, size));
    if (const auto* error = std::get_if<WAVFile::ReadError>(&parsed)) {
        (void)error->description();
        return 0;
    }
    const WAVFile& file = std::get<WAVFile>(parsed);
    (void)file.durationSeconds();
    if (file.isProtocolFormat()) {
        const auto again = WAVFile::parse(WAVFile::make(file.pcm, 16000, 1));
        const auto* back = std::get_if<WAVFile>(&again);
        if (!back || back->pcm != file.pcm || !back->isProtocolFormat()) {
            std::abort();
        }
    }
    return 0;
}
