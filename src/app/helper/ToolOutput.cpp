/*
 * Builds line writers over the C streams, flushing after each line so that it appears at once.
 */
#include "app/helper/ToolOutput.h"

#include <cstdio>

ToolOutput ToolOutput::standard()
{
    const auto writer = [](std::FILE* stream) {
        return [stream](const QString& line) {
            std::fputs((line + u'\n').toUtf8().constData(), stream);
            std::fflush(stream);
        };
    };
    return {writer(stdout), writer(stderr)};
}
