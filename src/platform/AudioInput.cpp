/*
 * Gives the sample width behind bytesPerFrame(): stereo int16 makes 2 * 2 = 4 bytes.
 */
#include "platform/AudioInput.h"

int AudioFormat::bytesPerSample() const
{
    switch (sampleFormat) {
    case SampleFormat::uint8:
        return 1;
    case SampleFormat::int16:
        return 2;
    case SampleFormat::int32:
    case SampleFormat::float32:
        return 4;
    }
    return 0;
}
